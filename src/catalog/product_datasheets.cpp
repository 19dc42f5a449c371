/*
 * Works out which products of a project need a datasheet, attaches a PDF to them where one can be
 * had, and returns a handoff section with one status row per product. startDatasheetCollection
 * settles the products decided by user files or by missing data and queues the rest against a list
 * of distinct sources. These sources are fetched on worker threads, and finishDatasheetCollection
 * turns the outcomes into attachments and row states. datasheetProductKey links products, rows and
 * attachments. The selection key stored in the section lets currentDatasheetSelection tell later
 * whether the result still fits project and catalog, which are only read here.
 */
#include "catalog/product_datasheets.hpp"

#include <algorithm>
#include <cctype>
#include <thread>
#include <unordered_map>

#include "document/clock.hpp"
#include "document/trim_text.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/handoff_section.hpp"
#include "exports/project_attachments.hpp"
#include "handover/handover_positions.hpp"

namespace vantero {
namespace {

constexpr const char* kNotSelected = "Hersteller und Modell zuerst auswählen.";
constexpr const char* kManualChecked = "Manuell zugeordnetes PDF geprüft.";
constexpr const char* kManualBroken =
    "Manuell zugeordnetes PDF fehlt oder wurde verändert. Projektunterlage neu zuordnen.";
constexpr const char* kNoSource =
    "Keine geprüfte PDF-Quelle im Katalog. Passendes Datenblatt unter Projektunterlagen zuordnen.";
constexpr const char* kProjectLimit = "Projektgrenze von 50 Unterlagen bzw. 100 MB erreicht.";
constexpr const char* kFromCatalog = "Original-PDF mit Katalog-Prüfsumme abgeglichen.";
// 1 January 2026, 00:00 UTC: only the positions of that list are used.
constexpr std::int64_t kListingInstant = 1767225600LL * 1000000;

// Anything that is not a string becomes empty, so callers cannot tell a missing field from an
// empty one.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // UTF-8 bytes have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, std::string_view tail) {
    // The size test has to come first; for a text shorter than the tail the subtraction would wrap
    // around.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Catalog products by text id, the first of each id.
class ProductIndex {
public:
    // Stores pointers into the catalog instead of copies, so the catalog must outlive the index
    // and stay unchanged. emplace ignores an id that is already there, which keeps the first
    // product.
    explicit ProductIndex(const Json& catalog) {
        const Json& products = jsonAt(catalog, "products");
        if (!products.is_array()) return;
        byId_.reserve(products.size());
        for (const Json& p : products) {
            const Json& id = jsonAt(p, "id");
            if (p.is_object() && id.is_string()) byId_.emplace(id.get_ref<const std::string&>(), &p);
        }
    }
    const Json* find(const Json& id) const {
        if (!id.is_string()) return nullptr;
        const auto it = byId_.find(id.get_ref<const std::string&>());
        return it == byId_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, const Json*> byId_;
};

bool isManaged(const Json& attachment) { return textIs(jsonAt(attachment, "managedBy"), kManagedDatasheets); }

// The path of an https address, when it parses as one.
std::optional<std::string> httpsPath(const std::string& url) {
    if (lower(url.substr(0, 8)) != "https://") return std::nullopt;
    const auto hostEnd = url.find_first_of("/?#", 8);
    // A delimiter directly after the eight characters of the scheme means an empty host.
    if (hostEnd == 8) return std::nullopt;
    if (hostEnd == std::string::npos) return std::string("/");
    if (url[hostEnd] != '/') return std::string("/");
    const auto pathEnd = url.find_first_of("?#", hostEnd);
    // Cuts off query and fragment, so that a path like /x.pdf?v=2 yields /x.pdf and still passes
    // the test for the PDF ending.
    return url.substr(hostEnd, pathEnd == std::string::npos ? std::string::npos : pathEnd - hostEnd);
}

std::string attachmentName(const std::string& productName) {
    std::string cleaned;
    cleaned.reserve(productName.size());
    for (char c : productName) {
        // Without the cast, bytes of multi-byte UTF-8 characters could be negative, count as below
        // 0x20 and turn into dashes.
        const auto u = static_cast<unsigned char>(c);
        cleaned.push_back(c == '/' || c == '\\' || u < 0x20 ? '-' : c);
    }
    // The name is shortened before the ending is added, so a long product name cannot cost the
    // file its .pdf.
    return utf16Prefix(cleaned, 150) + ".pdf";
}

Json binding(const Json& positionId, const Json& productKey) {
    return Json{{"positionId", positionId}, {"productKey", productKey}};
}

// One shared pair of position and product key is enough, and both halves must match. Failing that,
// the entry's key in the attachment's catalogProductKeys also links the two.
bool belongsTo(const Json& attachment, const Json& entry) {
    const Json& bindings = jsonAt(attachment, "productBindings");
    if (bindings.is_array()) {
        for (const Json& b : bindings) {
            for (const Json& own : entry["bindings"]) {
                if (jsonAt(b, "positionId") == own["positionId"] && jsonAt(b, "productKey") == own["productKey"]) {
                    return true;
                }
            }
        }
    }
    const Json& keys = jsonAt(attachment, "catalogProductKeys");
    return keys.is_array() && std::find(keys.begin(), keys.end(), entry["key"]) != keys.end();
}

}  // namespace

// Hashes eight chosen fields, so a change elsewhere in the product, such as in its provenance,
// leaves the key as it is. Absent fields count as null. Changing the field list changes the keys,
// and the ones stored in saved sections would no longer match.
std::string datasheetProductKey(const Json& product) {
    Json keyed = Json::object();
    for (const char* key : {"id", "sku", "name", "manufacturer", "category", "electrical", "batterySpec",
                            "manufacturerSpec"}) {
        keyed[key] = product.is_object() && product.contains(key) ? product[key] : Json();
    }
    return fingerprint(keyed);
}

Json listDatasheetProducts(const Json& project, const Json& catalog) {
    const Json list = buildMaterialListWithExtras(project, catalog, "datasheets", kListingInstant, false);
    const Json& electrical = jsonAt(project, "electrical");
    const ProductIndex index(catalog);
    Json entries = Json::array();
    // The returned pointer refers into entries and is invalid after the next push_back, so it must
    // not be kept across an append.
    auto findEntry = [&entries](const std::string& key) -> Json* {
        for (Json& e : entries) {
            if (e["key"].get_ref<const std::string&>() == key) return &e;
        }
        return nullptr;
    };
    for (const Json& item : list["items"]) {
        const Json* article = index.find(item["productId"]);
        const Json position = buildOfferProductPosition(item, article);
        const std::string category = textOf(position["category"]);
        const bool selected = position["selected"] == Json(true);
        // Unselected positions are dropped except in these four categories. Those stay in the list
        // and later get a row asking for manufacturer and model.
        if (!selected && category != "module" && category != "inverter" && category != "battery" &&
            category != "wallbox") {
            continue;
        }
        const std::string positionId = textOf(position["positionId"]);
        // For the two automatic positions the project carries its own technical data, which is
        // compared below with the catalog article.
        const Json* design = nullptr;
        if (positionId == "auto-module" && isPresent(electrical, "module")) design = &electrical["module"];
        if (positionId == "auto-inverter" && isPresent(jsonAt(electrical, "selected"), "inverter")) {
            design = &electrical["selected"]["inverter"];
        }
        // The catalog article stands in only if name, manufacturer and article number equal those
        // of the position and, where project data exists, the electrical values agree too.
        // Otherwise a reduced product without technical blocks is built, for which
        // findCatalogDatasheetSource has no source to follow.
        const bool useArticle =
            article != nullptr && jsonAt(*article, "name") == item["name"] &&
            jsonAt(*article, "manufacturer") == item["manufacturer"] && jsonAt(*article, "sku") == item["articleNumber"] &&
            (design == nullptr || canonicalJson(jsonAt(*design, "electrical")) == canonicalJson(jsonAt(*article, "electrical")));
        Json product;
        if (useArticle) {
            product = *article;
        } else {
            product = Json::object();
            const std::string productId = textOf(item["productId"]);
            // The position id replaces an empty product id, so two unlinked positions with equal
            // texts but different position ids keep separate keys.
            product["id"] = productId.empty() ? positionId : productId;
            product["name"] = item["name"];
            product["manufacturer"] = item["manufacturer"];
            product["sku"] = item["articleNumber"];
            product["category"] = category;
        }
        const std::string key = datasheetProductKey(product);
        // Positions with the same key share one entry, and each adds its binding. Name, product
        // and selected state come from the first of them.
        Json* entry = findEntry(key);
        if (entry == nullptr) {
            Json created = Json::object();
            created["key"] = key;
            // The name must be read before the product is moved away in the next statement.
            created["name"] = jsonAt(product, "name");
            created["product"] = std::move(product);
            created["selected"] = selected;
            created["bindings"] = Json::array();
            entries.push_back(std::move(created));
            // Fetched again after the append, since the earlier pointer was null and the new
            // element now lives in the array.
            entry = &entries.back();
        }
        (*entry)["bindings"].push_back(binding(position["positionId"], position["productKey"]));
    }
    const Json& offerItems = jsonAt(project, "offerItems");
    if (offerItems.is_array()) {
        for (const Json& item : offerItems) {
            const Json& quantity = jsonAt(item, "quantity");
            // The negated comparison also rejects NaN, which a plain test for <= 0 would let
            // through.
            if (!quantity.is_number() || !(quantity.get<double>() > 0)) continue;
            const std::string itemKey = datasheetProductKey(item);
            const Json* article = index.find(jsonAt(item, "id"));
            // Equal keys mean that the eight hashed fields agree, but not the others. The
            // catalog's copy is preferred because the source search reads provenance, which the
            // key does not cover.
            const Json& product = article != nullptr && datasheetProductKey(*article) == itemKey ? *article : item;
            const std::string key = itemKey;
            // A product already listed from the material list, or by an earlier offer item, keeps
            // its entry and gets no further binding.
            if (findEntry(key) != nullptr) continue;
            Json created = Json::object();
            created["key"] = key;
            created["name"] = jsonAt(product, "name");
            created["product"] = product;
            created["selected"] = !isBlankText(valueText(jsonAt(item, "manufacturer"))) &&
                                  !isBlankText(valueText(jsonAt(item, "name")));
            // Offer items have no position in the material list, so an id is formed from the key.
            created["bindings"] = Json::array({binding(Json("catalog-" + key), Json(key))});
            entries.push_back(std::move(created));
        }
    }
    return entries;
}

// Returns url, checksum and revision of the PDF that the article's technical data names as its
// source. The address alone is not enough: an evidence or sources element must have the same url,
// a valid SHA-256 and a sign that it is a PDF.
std::optional<Json> findCatalogDatasheetSource(const Json& article) {
    std::string sourceText;
    for (const char* block : {"electrical", "batterySpec", "manufacturerSpec"}) {
        const Json& source = jsonAt(jsonAt(article, block), "source");
        if (source.is_string()) {
            sourceText = source.get<std::string>();
            // The first block with a string source decides, even if that string is empty; later
            // blocks are then not consulted.
            break;
        }
    }
    // Only the part before the first bar is the address: "X | page 3" gives "X". Without a bar,
    // find returns npos and substr keeps the whole text.
    const std::string sought{trimWhitespace(sourceText.substr(0, sourceText.find('|')))};
    if (sought.empty()) return std::nullopt;
    const Json& provenance = jsonAt(article, "provenance");
    for (const char* listKey : {"evidence", "sources"}) {
        const Json& list = jsonAt(provenance, listKey);
        if (!list.is_array()) continue;
        // An unsuitable element is skipped and does not end the search, so a later one with the
        // same url can still supply the checksum.
        for (const Json& element : list) {
            if (!element.is_object() || !textIs(jsonAt(element, "url"), sought)) continue;
            const std::optional<std::string> path = httpsPath(sought);
            if (!path) continue;
            const std::string sha = valueText(jsonAt(element, "sha256"));
            if (!isLowerHexSha256(sha)) continue;
            const Json& pages = jsonAt(element, "pdfPages");
            // A PDF is recognised by the ending of the url path, by the ending of the recorded
            // file name or by a non-empty page list, which covers addresses that do not end in
            // .pdf.
            const bool pdf = endsWith(lower(*path), ".pdf") || endsWith(lower(valueText(jsonAt(element, "file"))), ".pdf") ||
                             (pages.is_array() && !pages.empty());
            if (!pdf) continue;
            // The revision of the element wins over that of the whole provenance; if both are null
            // it becomes an empty text.
            Json revision = jsonAt(element, "documentRevision");
            if (revision.is_null()) revision = jsonAt(provenance, "documentRevision");
            if (revision.is_null()) revision = "";
            return Json{{"url", sought}, {"sha256", sha}, {"revision", revision}};
        }
    }
    return std::nullopt;
}

// Covers keys, bindings and catalog sources in list order. A changed product, position or source
// therefore gives a new key, while a change to the user's attachments alone does not enter it.
std::string datasheetSelectionKey(const Json& project, const Json& catalog) {
    Json list = Json::array();
    for (const Json& entry : listDatasheetProducts(project, catalog)) {
        const std::optional<Json> source = findCatalogDatasheetSource(entry["product"]);
        list.push_back(Json{{"key", entry["key"]}, {"bindings", entry["bindings"]}, {"source", source ? *source : Json()}});
    }
    return fingerprint(list);
}

DatasheetCollection startDatasheetCollection(const Json& project, const Json& catalog) {
    DatasheetCollection c;
    c.section = readHandoffSection(project);
    for (const Json& attachment : c.section["attachments"]) {
        (isManaged(attachment) ? c.earlierManaged : c.userAttachments).push_back(attachment);
    }
    c.entries = listDatasheetProducts(project, catalog);
    // Each pass adds exactly one row, on whichever branch it ends. Row i thus belongs to entry i,
    // and finishDatasheetCollection relies on this when it indexes rows by the queued entry
    // number.
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const Json& entry = c.entries[i];
        Json positionIds = Json::array();
        for (const Json& b : entry["bindings"]) positionIds.push_back(b["positionId"]);
        Json row = Json::object();
        row["productKey"] = entry["key"];
        row["name"] = entry["name"];
        row["productId"] = jsonAt(entry["product"], "id");
        row["positionIds"] = std::move(positionIds);
        // Rows start as missing with an empty reason. Only queued rows leave this function in that
        // state; finishing gives them their result.
        row["status"] = "missing";
        row["reason"] = "";
        row["attachmentIds"] = Json::array();
        if (entry["selected"] != Json(true)) {
            row["reason"] = kNotSelected;
            c.rows.push_back(std::move(row));
            continue;
        }
        // Datasheets the user assigned take precedence over the catalog source, which is not
        // looked up once one is found.
        Json own = Json::array();
        for (const Json& attachment : c.userAttachments) {
            if (textIs(jsonAt(attachment, "category"), "datasheet") && belongsTo(attachment, entry)) own.push_back(attachment);
        }
        if (!own.empty()) {
            // A single unreadable or altered file makes the whole row count as missing. There is
            // no fallback to the catalog then, so the user learns that the assignment is broken.
            bool verified = true;
            for (const Json& attachment : own) {
                try {
                    checkDatasheetPdf(readVerifiedAttachment(attachment), textOf(jsonAt(attachment, "sha256")));
                } catch (const std::exception&) {
                    verified = false;
                }
            }
            if (verified) {
                row["status"] = "attached";
                row["reason"] = kManualChecked;
                for (const Json& attachment : own) row["attachmentIds"].push_back(attachment["id"]);
            } else {
                row["reason"] = kManualBroken;
            }
            c.rows.push_back(std::move(row));
            continue;
        }
        const std::optional<Json> source = findCatalogDatasheetSource(entry["product"]);
        if (!source) {
            row["reason"] = kNoSource;
            c.rows.push_back(std::move(row));
            continue;
        }
        const std::string sha = (*source)["sha256"].get<std::string>();
        // Sources are told apart by checksum, not by address. If entries 0 and 1 name the same
        // PDF, the queue holds {0, 0} and {1, 0} and the file is fetched once, with url and
        // revision of the first.
        std::size_t index = 0;
        while (index < c.sources.size() && c.sources[index].sha256 != sha) ++index;
        if (index == c.sources.size()) {
            c.sources.push_back(DatasheetSource{(*source)["url"].get<std::string>(), sha, valueText((*source)["revision"])});
        }
        c.queued.push_back({i, index});
        c.rows.push_back(std::move(row));
    }
    return c;
}

// Needs one outcome per element of c.sources, in the same order; at() throws if there are too few.
// Project and catalog must be those given to startDatasheetCollection, otherwise the stored
// selection key would describe a different selection than the rows.
Json finishDatasheetCollection(const DatasheetCollection& c, const Json& project, const Json& catalog,
                               const std::vector<DatasheetFetchOutcome>& outcomes) {
    Json rows = c.rows;
    // Counting starts with the user's files only. Attachments managed by earlier runs are rebuilt
    // from scratch and take up no room.
    double total = 0;
    for (const Json& attachment : c.userAttachments) total += readNumber(jsonAt(attachment, "size"));
    Json managed = Json::array();
    const std::string now = utcNowIso();
    for (const DatasheetCollection::Queued& q : c.queued) {
        Json& row = rows[q.entry];
        const Json& entry = c.entries[q.entry];
        const DatasheetFetchOutcome& outcome = outcomes.at(q.source);
        if (!outcome.fetched) {
            row["reason"] = outcome.error;
            continue;
        }
        const FetchedDatasheet& fetched = *outcome.fetched;
        // The id follows from the content, so products that share a PDF find the same attachment
        // and only add their bindings and key to it.
        const std::string id = "datasheet-" + fetched.sha256;
        auto found = std::find_if(managed.begin(), managed.end(), [&](const Json& a) { return textIs(a["id"], id); });
        if (found == managed.end()) {
            // The limits apply only to a new attachment. With 48 user files and 2 managed ones a
            // third PDF is refused, but a later row that reuses one of the two is still attached.
            // After a refusal for size, a smaller PDF can still fit.
            if (c.userAttachments.size() + managed.size() >= 50 ||
                total + static_cast<double>(fetched.size) > kMaxAttachmentsTotalBytes) {
                row["reason"] = kProjectLimit;
                continue;
            }
            // A PDF with the same checksum as in an earlier run keeps its first date, so repeating
            // the collection does not make it look newly added.
            std::string addedAt = now;
            for (const Json& earlier : c.earlierManaged) {
                if (textIs(jsonAt(earlier, "sha256"), fetched.sha256) && jsonAt(earlier, "addedAt").is_string()) {
                    addedAt = earlier["addedAt"].get<std::string>();
                    break;
                }
            }
            const DatasheetSource& source = c.sources[q.source];
            Json a = Json::object();
            a["path"] = fetched.path;
            a["size"] = static_cast<std::int64_t>(fetched.size);
            a["sha256"] = fetched.sha256;
            a["id"] = id;
            a["name"] = attachmentName(textOf(entry["name"]));
            a["category"] = "datasheet";
            a["managedBy"] = kManagedDatasheets;
            a["addedAt"] = addedAt;
            a["notes"] = "Automatisch aus der geprüften Katalogquelle beigefügt.";
            a["sourceUrl"] = source.url;
            a["documentRevision"] = source.revision;
            a["productBindings"] = Json::array();
            a["catalogProductKeys"] = Json::array();
            managed.push_back(std::move(a));
            total += static_cast<double>(fetched.size);
            // The append may move the array's elements, so the iterator is taken anew.
            found = managed.end() - 1;
        }
        for (const Json& b : entry["bindings"]) (*found)["productBindings"].push_back(b);
        (*found)["catalogProductKeys"].push_back(entry["key"]);
        row["status"] = "attached";
        row["reason"] = kFromCatalog;
        row["attachmentIds"] = Json::array({id});
    }
    Json section = c.section;
    Json attachments = c.userAttachments;
    // User files come first in their old order, followed by the managed ones.
    for (Json& a : managed) attachments.push_back(std::move(a));
    section["attachments"] = std::move(attachments);
    section["datasheets"] = Json{{"selectionKey", datasheetSelectionKey(project, catalog)},
                                 {"checkedAt", now},
                                 {"products", std::move(rows)}};
    // The return value is not used, so a section can be rejected here only by an exception, and
    // the caller then gets no section.
    validateHandoffSection(section);
    return section;
}

// Turns any exception into a text for the row. This matters on the worker threads, where an
// escaping exception would end the program.
DatasheetFetchOutcome fetchDatasheetOutcome(const DatasheetDownloader& downloader, const DatasheetSource& source) {
    DatasheetFetchOutcome outcome;
    try {
        outcome.fetched = fetchCachedDatasheet(downloader, source);
    } catch (...) {
        outcome.error = describeDatasheetError(std::current_exception());
    }
    return outcome;
}

// Fetches in groups of three and waits for a whole group before starting the next: seven sources
// run as 3, 3 and 1. Progress is reported on the calling thread in source order, not in order of
// completion.
Json collectProductDatasheets(const DatasheetDownloader& downloader, const Json& project, const Json& catalog,
                              const std::function<void(const std::string&)>& progress) {
    const DatasheetCollection c = startDatasheetCollection(project, catalog);
    // Sized in advance so that each thread writes only its own element and nothing is reallocated
    // meanwhile; no lock is needed for the results.
    std::vector<DatasheetFetchOutcome> outcomes(c.sources.size());
    std::size_t done = 0;
    for (std::size_t start = 0; start < c.sources.size(); start += 3) {
        const std::size_t end = std::min(start + 3, c.sources.size());
        std::vector<std::thread> batch;
        for (std::size_t i = start; i < end; ++i) {
            // The index is captured by value because the loop changes it while threads run. The
            // references stay valid since the group is joined before its scope ends.
            batch.emplace_back([&, i] { outcomes[i] = fetchDatasheetOutcome(downloader, c.sources[i]); });
        }
        for (std::size_t i = start; i < end; ++i) {
            batch[i - start].join();
            if (progress) progress(datasheetProgressText(++done, c.sources.size()));
        }
    }
    return finishDatasheetCollection(c, project, catalog, outcomes);
}

// Returns the stored result only while its selection key equals a freshly computed one. It
// compares keys alone and does not open the attached files.
std::optional<Json> currentDatasheetSelection(const Json& project, const Json& catalog) {
    const Json section = readHandoffSection(project);
    const Json& datasheets = jsonAt(section, "datasheets");
    if (!datasheets.is_object()) return std::nullopt;
    if (!textIs(jsonAt(datasheets, "selectionKey"), datasheetSelectionKey(project, catalog))) return std::nullopt;
    // The reference points into the local section; building the optional copies the data before
    // that section is destroyed.
    return datasheets;
}

// Without a current selection it announces the automatic completion at export. Otherwise it counts
// rows: five products with three attached give "3 von 5" and "2 offen". A products value that is
// not an array counts as zero.
std::string describeDatasheetStatus(const std::optional<Json>& datasheets) {
    if (!datasheets) return "Datenblätter werden beim Export automatisch ergänzt.";
    const Json& products = jsonAt(*datasheets, "products");
    const std::size_t n = products.is_array() ? products.size() : 0;
    std::size_t attached = 0;
    if (products.is_array()) {
        for (const Json& row : products) attached += textIs(jsonAt(row, "status"), "attached") ? 1 : 0;
    }
    return std::to_string(attached) + " von " + std::to_string(n) + " Produkten mit Datenblatt · " +
           std::to_string(n - attached) + " offen";
}

}  // namespace vantero
