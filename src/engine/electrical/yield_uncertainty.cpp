/*
 * Checks a project's uncertainty budget and tests whether its pairwise correlations can belong
 * together. Validation runs from the outside in: record form, list sizes, components,
 * correlations, the matrix as a whole, and for an enabled record in strict mode the completeness
 * of its evidence. The order matters, because the size limits keep the fixed arrays in bounds and
 * the component pass yields the id list that turns ids into matrix positions. The matrix accessor
 * runs the same factorisation on heap storage, without those record checks, and hands the matrix
 * back.
 */
#include "engine/electrical/yield_uncertainty.hpp"

#include <algorithm>
#include <array>
#include <bitset>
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
// Twenty components form 20 · 19 / 2 = 190 unordered pairs, so this limit follows from
// kMaxComponents and has to change with it.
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
        // An id that was not found is npos, which is not below n, so this one test also skips
        // unknown ids; without it the writes below would leave the matrix.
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
            // Takes off what the earlier columns already explain. Three components correlated
            // pairwise at -0.9 have a second pivot of 1 - 0.81 = 0.19 and a third of about 1 -
            // 0.81 - 15.39 = -15.2, so they are refused.
            for (std::size_t m = 0; m < col; ++m) s -= l[j * n + m] * l[col * n + m];
            if (col == j) {
                settings::require(s >= -1e-10, "Korrelationsmatrix ist nicht positiv semidefinit.");
                // The check above lets rounding push a pivot slightly below zero; the clamp makes
                // it 0 so that the square root stays a number.
                l[j * n + j] = std::sqrt(std::max(s, 0.0));
            } else if (l[col * n + col] > 1e-10) {
                l[j * n + col] = s / l[col * n + col];
            } else {
                // A pivot near zero means component col is fully determined by earlier ones:
                // nothing may be left over, and dividing by it is not possible. With rho 1 between
                // A and B and 0.5 between A and C, a rho of 0.2 between B and C leaves 0.2 - 0.5 ·
                // 1 = -0.3 and is refused.
                settings::require(std::abs(s) < 1e-8, "Widersprüchliche vollständige Korrelationen.");
            }
        }
    }
}

// The component ids in list order, read once; valid after the component checks.
struct ComponentIds {
    // Views into the strings of the components list, not copies: that Json must outlive this
    // object and stay unchanged.
    std::array<std::string_view, kMaxComponents> ids{};
    std::size_t count = 0;

    std::size_t find(const Json& id) const {
        if (!id.is_string()) return std::string_view::npos;
        const std::string_view wanted = id.get_ref<const std::string&>();
        for (std::size_t i = 0; i < count; ++i) {
            if (ids[i] == wanted) return i;
        }
        return std::string_view::npos;
    }
};

ComponentIds validateComponents(const Json& components, bool sigmaRequired) {
    ComponentIds known;
    for (const Json& component : components) {
        const Json& id = at(component, "id");
        // known holds only the components before this one, so a repeated id is refused at its
        // second occurrence.
        settings::require(component.is_object() && id.is_string() && !id.get_ref<const std::string&>().empty() &&
                              known.find(id) == std::string_view::npos,
                          "Eindeutige Kennungen für Unsicherheiten erforderlich.");
        known.ids[known.count++] = id.get_ref<const std::string&>();
        checkText(at(component, "name"), "Unsicherheit ", "name", 1000);
        checkText(at(component, "source"), "Unsicherheit ", "source", 1000);
        const Json& kind = at(component, "kind");
        settings::require(textIs(kind, "persistent") || textIs(kind, "annual"),
                          "Unsicherheit als dauerhaft oder jährlich kennzeichnen.");
        const Json& sigma = at(component, "sigmaPercent");
        // A null deviation passes as not yet filled in unless sigmaRequired is set; a value that
        // is present has to lie in 0 to 30 either way.
        if (!sigma.is_null() || sigmaRequired) checkRange(sigma, "Relative Standardabweichung (%)", 0.0, 30.0);
    }
    return known;
}

void validateCorrelations(const Json& components, const ComponentIds& known, const Json& correlations) {
    std::bitset<kMaxComponents * kMaxComponents> seen;  // by pair of positions, lower first
    for (const Json& correlation : correlations) {
        const std::size_t a = correlation.is_object() ? known.find(at(correlation, "a")) : std::string_view::npos;
        const std::size_t b = correlation.is_object() ? known.find(at(correlation, "b")) : std::string_view::npos;
        settings::require(a != std::string_view::npos && b != std::string_view::npos && a != b,
                          "Korrelation benötigt zwei verschiedene vorhandene Kennungen.");
        // The lower position comes first, so a pair gets one number in either direction: positions
        // 3 and 1 give 1 · 20 + 3 = 23, as do 1 and 3. The largest, 18 · 20 + 19 = 379, fits the
        // 400 bits.
        const std::size_t pair = std::min(a, b) * kMaxComponents + std::max(a, b);
        settings::require(!seen.test(pair), "Korrelation doppelt.");
        seen.set(pair);
        checkRange(at(correlation, "rho"), "Korrelation", -1.0, 1.0);
        checkText(at(correlation, "source"), "Korrelationsquelle", 1000);
        // a and b can index components directly because known stores the ids in list order. The
        // rule holds for every rho, even 0.
        settings::require(jsonEquals(at(components[a], "kind"), at(components[b], "kind")),
                          "Korrelationen nur innerhalb derselben zeitlichen Gruppe; gemeinsame Ursachen in einer "
                          "Komponente bündeln.");
    }
}

// Asks for content where the earlier checks asked for form. The deviations named in a message
// below are not read here, since validateComponents has already required them under the same
// condition.
void validateComplete(const Json& u) {
    const Json& basis = at(u, "basis");
    settings::require(at(u, "confirmed") == Json(true) &&
                          (textIs(basis, "longTerm") || textIs(basis, "normalizedYear")) &&
                          settings::isFilledText(at(u, "source")) && settings::isFilledText(at(u, "correlationSource")),
                      "Wetterbasis, Normierung, Korrelationsannahmen und Unsicherheitsbudget belegen und bestätigen.");
    const Json& components = at(u, "components");
    // An empty list counts as incomplete, so at least one component is needed.
    bool complete = !components.empty();
    for (const Json& component : components) {
        complete = complete && settings::isFilledText(at(component, "name")) &&
                   settings::isFilledText(at(component, "source"));
    }
    settings::require(complete, "Jede Unsicherheitskomponente benötigt Namen, Standardabweichung und Quelle.");
    for (const Json& correlation : at(u, "correlations")) {
        settings::require(settings::isFilledText(at(correlation, "source")), "Korrelationsquellen fehlen.");
    }
    settings::require(!textIs(basis, "longTerm") || numberIs(at(u, "normalizationFactor"), 1),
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
    for (std::size_t i = 0; i < n; ++i)
        rows[i].assign(c.begin() + static_cast<std::ptrdiff_t>(i * n),
                       c.begin() + static_cast<std::ptrdiff_t>((i + 1) * n));
    return rows;
}

void validateYieldUncertainty(const Json& project, bool strict) {
    const Json& u = at(project, "yieldUncertainty");
    if (u.is_null()) return;
    settings::require(readNumber(at(project, "schemaVersion")) >= 26 && u.is_object() &&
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
    settings::require(components.is_array() && components.size() <= kMaxComponents && correlations.is_array() &&
                          correlations.size() <= kMaxCorrelations,
                      "Unsicherheitsbudget zu groß.");
    // A disabled record, or one read without strict, skips only the completeness rules; the form
    // checks and the matrix test below still apply to it.
    const bool completeCheck = strict && at(u, "enabled") == Json(true);
    const ComponentIds known = validateComponents(components, completeCheck);
    validateCorrelations(components, known, correlations);

    // At most 20 components: the factorisation fits on the stack.
    const std::size_t n = known.count;
    std::array<double, kMaxComponents * kMaxComponents> c{};
    std::array<double, kMaxComponents * kMaxComponents> l{};
    for (std::size_t i = 0; i < n; ++i) c[i * n + i] = 1.0;
    for (const Json& correlation : correlations) {
        const std::size_t i = known.find(at(correlation, "a"));
        const std::size_t k = known.find(at(correlation, "b"));
        const double rho = readNumber(at(correlation, "rho"));
        // Rows are n wide, not kMaxComponents: with three components, positions 1 and 2 land at 1
        // · 3 + 2 = 5 and 2 · 3 + 1 = 7. Both lookups succeed because validateCorrelations has
        // refused unknown ids.
        c[i * n + k] = rho;
        c[k * n + i] = rho;
    }
    requirePositiveSemidefinite(c.data(), l.data(), n);

    if (completeCheck) validateComplete(u);
}

}  // namespace vantero
