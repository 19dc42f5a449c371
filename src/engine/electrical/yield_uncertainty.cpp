#include "engine/electrical/yield_uncertainty.hpp"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/electrical/settings_checks.hpp"

namespace vantero {

using settings::at;
using settings::checkRange;
using settings::checkText;

namespace {

constexpr std::size_t kMaxComponents = 20;
constexpr std::size_t kMaxCorrelations = 190;

// Position of the component with this id, or npos.
std::size_t componentIndex(const Json& components, const Json& id) {
    if (!id.is_string()) return std::string_view::npos;
    const auto& wanted = id.get_ref<const std::string&>();
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Json& other = at(components[i], "id");
        if (other.is_string() && other.get_ref<const std::string&>() == wanted) return i;
    }
    return std::string_view::npos;
}

// Fills c (n × n, row-major) with the identity and the correlations.
void fillCorrelations(const Json& components, const Json& correlations, double* c, std::size_t n) {
    for (std::size_t i = 0; i < n * n; ++i) c[i] = 0.0;
    for (std::size_t i = 0; i < n; ++i) c[i * n + i] = 1.0;
    if (!correlations.is_array()) return;
    for (const Json& correlation : correlations) {
        const std::size_t i = componentIndex(components, at(correlation, "a"));
        const std::size_t k = componentIndex(components, at(correlation, "b"));
        if (i >= n || k >= n) continue;
        const double rho = readNumber(at(correlation, "rho"));
        c[i * n + k] = rho;
        c[k * n + i] = rho;
    }
}

// Cholesky factorisation with tolerances: a matrix that is only positive
// semidefinite passes when its fully determined components agree.
void requirePositiveSemidefinite(const double* c, double* l, std::size_t n) {
    for (std::size_t i = 0; i < n * n; ++i) l[i] = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t col = 0; col <= j; ++col) {
            double s = c[j * n + col];
            for (std::size_t m = 0; m < col; ++m) s -= l[j * n + m] * l[col * n + m];
            if (col == j) {
                requireCondition(s >= -1e-10, "Korrelationsmatrix ist nicht positiv semidefinit.");
                l[j * n + j] = std::sqrt(std::max(s, 0.0));
            } else if (l[col * n + col] > 1e-10) {
                l[j * n + col] = s / l[col * n + col];
            } else {
                requireCondition(std::abs(s) < 1e-8, "Widersprüchliche vollständige Korrelationen.");
            }
        }
    }
}

bool sameText(const Json& a, const Json& b) {
    return a.is_string() && b.is_string() && a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
}

void validateComponents(const Json& components, bool sigmaRequired) {
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Json& component = components[i];
        const Json& id = at(component, "id");
        bool unique = component.is_object() && id.is_string() && !id.get_ref<const std::string&>().empty();
        for (std::size_t k = 0; unique && k < i; ++k) unique = !sameText(at(components[k], "id"), id);
        requireCondition(unique, "Eindeutige Kennungen für Unsicherheiten erforderlich.");
        checkText(at(component, "name"), "Unsicherheit ", "name", 1000);
        checkText(at(component, "source"), "Unsicherheit ", "source", 1000);
        const Json& kind = at(component, "kind");
        requireCondition(textIs(kind, "persistent") || textIs(kind, "annual"),
                         "Unsicherheit als dauerhaft oder jährlich kennzeichnen.");
        const Json& sigma = at(component, "sigmaPercent");
        if (!sigma.is_null() || sigmaRequired) checkRange(sigma, "Relative Standardabweichung (%)", 0.0, 30.0);
    }
}

// The two ids of a correlation, ordered, as the pair it names.
struct Pair {
    std::string_view low;
    std::string_view high;
    bool operator==(const Pair&) const = default;
};

Pair pairOf(const Json& correlation) {
    std::string_view a = at(correlation, "a").get_ref<const std::string&>();
    std::string_view b = at(correlation, "b").get_ref<const std::string&>();
    return a < b ? Pair{a, b} : Pair{b, a};
}

void validateCorrelations(const Json& components, const Json& correlations) {
    for (std::size_t i = 0; i < correlations.size(); ++i) {
        const Json& correlation = correlations[i];
        const std::size_t a = correlation.is_object() ? componentIndex(components, at(correlation, "a"))
                                                      : std::string_view::npos;
        const std::size_t b = correlation.is_object() ? componentIndex(components, at(correlation, "b"))
                                                      : std::string_view::npos;
        requireCondition(a != std::string_view::npos && b != std::string_view::npos && a != b,
                         "Korrelation benötigt zwei verschiedene vorhandene Kennungen.");
        const Pair pair = pairOf(correlation);
        for (std::size_t k = 0; k < i; ++k) {
            requireCondition(!(pairOf(correlations[k]) == pair), "Korrelation doppelt.");
        }
        checkRange(at(correlation, "rho"), "Korrelation", -1.0, 1.0);
        checkText(at(correlation, "source"), "Korrelationsquelle", 1000);
        requireCondition(jsonEquals(at(components[a], "kind"), at(components[b], "kind")),
                         "Korrelationen nur innerhalb derselben zeitlichen Gruppe; gemeinsame Ursachen in einer "
                         "Komponente bündeln.");
    }
}

void validateComplete(const Json& u) {
    const Json& basis = at(u, "basis");
    requireCondition(at(u, "confirmed") == Json(true) && (textIs(basis, "longTerm") || textIs(basis, "normalizedYear")) &&
                         settings::isFilledText(at(u, "source")) && settings::isFilledText(at(u, "correlationSource")),
                     "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen.");
    const Json& components = at(u, "components");
    bool complete = !components.empty();
    for (const Json& component : components) {
        complete = complete && settings::isFilledText(at(component, "name")) &&
                   settings::isFilledText(at(component, "source"));
    }
    requireCondition(complete, "Jede Unsicherheitskomponente benötigt Namen, Standardabweichung und Quelle.");
    for (const Json& correlation : at(u, "correlations")) {
        requireCondition(settings::isFilledText(at(correlation, "source")), "Korrelationsquellen fehlen.");
    }
    requireCondition(!textIs(basis, "longTerm") || numberIs(at(u, "normalizationFactor"), 1),
                     "Langjährige repräsentative Basis benötigt Normierungsfaktor 1.");
}

}  // namespace

std::vector<std::vector<double>> checkCorrelationMatrix(const Json& uncertainty) {
    const Json& components = at(uncertainty, "components");
    const std::size_t n = components.is_array() ? components.size() : 0;
    std::vector<double> c(n * n);
    std::vector<double> l(n * n);
    fillCorrelations(components, at(uncertainty, "correlations"), c.data(), n);
    requirePositiveSemidefinite(c.data(), l.data(), n);
    std::vector<std::vector<double>> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i].assign(c.begin() + static_cast<std::ptrdiff_t>(i * n),
                                                       c.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    return rows;
}

void validateYieldUncertainty(const Json& project, bool strict) {
    const Json& u = at(project, "yieldUncertainty");
    if (u.is_null()) return;
    requireCondition(readNumber(at(project, "schemaVersion")) >= 26 && u.is_object() &&
                         numberIs(at(u, "version"), 1) && at(u, "enabled").is_boolean() &&
                         at(u, "confirmed").is_boolean(),
                     "Ertragsunsicherheit benötigt Projektformat 26.");
    checkText(at(u, "basis"), "Unsicherheit ", "basis", 2000);
    checkText(at(u, "source"), "Unsicherheit ", "source", 2000);
    checkText(at(u, "correlationSource"), "Unsicherheit ", "correlationSource", 2000);
    checkRange(at(u, "normalizationFactor"), "Normierung auf langjähriges Mittel", 0.5, 1.5);
    checkRange(at(u, "years"), "Mittelungsdauer Jahre", 1.0, 50.0, true);
    checkRange(at(u, "annualCorrelation"), "Jahreskorrelation", -0.99, 0.99);

    const Json& components = at(u, "components");
    const Json& correlations = at(u, "correlations");
    requireCondition(components.is_array() && components.size() <= kMaxComponents && correlations.is_array() &&
                         correlations.size() <= kMaxCorrelations,
                     "Unsicherheitsbudget zu groß.");
    const bool completeCheck = strict && at(u, "enabled") == Json(true);
    validateComponents(components, completeCheck);
    validateCorrelations(components, correlations);

    // At most 20 components: the factorisation fits on the stack.
    std::array<double, kMaxComponents * kMaxComponents> c{};
    std::array<double, kMaxComponents * kMaxComponents> l{};
    fillCorrelations(components, correlations, c.data(), components.size());
    requirePositiveSemidefinite(c.data(), l.data(), components.size());

    if (completeCheck) validateComplete(u);
}

}  // namespace vantero
