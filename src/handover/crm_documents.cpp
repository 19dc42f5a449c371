/*
 * Builds the files that go with a project into the CRM and uploads them. The data sheets come from
 * the current selection, are read from the project's attachments and are checked against their
 * digests; together with the planning, product, report and summary files they become entries of
 * name, Base64 content, digest and size. uploadCrmFiles decodes and checks the entries again
 * before it sends the first one. Work that is independent per file runs through parallelFor, where
 * a result is stored under its own index and so keeps its order.
 */
#include "handover/crm_documents.hpp"

#include <set>
#include <unordered_set>

#include "catalog/datasheet_policy.hpp"
#include "catalog/product_datasheets.hpp"
#include "document/base64.hpp"
#include "document/format_error.hpp"
#include "engine/parallel/worker_pool.hpp"
#include "exports/handoff_section.hpp"
#include "exports/project_attachments.hpp"
#include "handover/crm_project.hpp"
#include "handover/json_api_client.hpp"

namespace vantero {

namespace {

// Returns a reference, so the fallback has to be static. For a text the reference lives only as
// long as value does.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

// Plain ASCII ranges do not depend on the locale, and they refuse umlauts, whose UTF-8 bytes lie
// outside them.
bool stemCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

}  // namespace

// The ending is compared with case and needs a character before it: "a.pdf" passes, while ".pdf",
// "a.PDF" and "a b.pdf" do not.
bool isCrmFileName(std::string_view name) {
    std::size_t dot = std::string_view::npos;
    for (const std::string_view ext : {".pdf", ".txt", ".csv"}) {
        if (name.size() > ext.size() && name.ends_with(ext)) dot = name.size() - ext.size();
    }
    if (dot == std::string_view::npos) return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (!stemCharacter(name[i])) return false;
    }
    return true;
}

namespace {

// The checks of an entry, before anything is encoded.
void checkCrmUploadFile(std::string_view name, std::string_view bytes) {
    requireCondition(isCrmFileName(name), kCrmFileNameRefused);
    // An empty file gets the same message as one that is too large; a file of exactly
    // kCrmMaxFileBytes still passes.
    requireCondition(!bytes.empty() && bytes.size() <= kCrmMaxFileBytes, std::string(name) + kCrmFileTooLargeSuffix);
}

}  // namespace

namespace {

// sha256: the bytes' digest, computed or verified by the caller.
Json makeUploadEntry(std::string_view name, std::string_view bytes, std::string sha256) {
    checkCrmUploadFile(name, bytes);
    Json entry = Json::object();
    entry["name"] = std::string(name);
    entry["content"] = encodeBase64(bytes);
    entry["sha256"] = std::move(sha256);
    // Counts the raw bytes and not the encoded text: 3 bytes give size 3 but 4 characters of
    // content.
    entry["size"] = static_cast<std::int64_t>(bytes.size());
    return entry;
}

}  // namespace

Json buildCrmUploadEntry(std::string_view name, std::string_view bytes) {
    // makeUploadEntry checks again, but its digest argument is computed before the call, so
    // without this line a refused file would be hashed first.
    checkCrmUploadFile(name, bytes);
    return makeUploadEntry(name, bytes, sha256Hex(bytes));
}

std::string describeDatasheetsText(const Json& selection) {
    std::string text = "Produktdatenblätter zur Planung\n\n";
    text += describeDatasheetStatus(selection.is_object() ? std::optional<Json>(selection) : std::nullopt);
    text += "\n\n";
    bool first = true;
    for (const Json& product : jsonAt(selection, "products")) {
        if (!first) text += "\n\n";
        first = false;
        // Any status other than "attached", a missing one included, is listed as open with its
        // reason.
        text += textIs(jsonAt(product, "status"), "attached") ? "BEIGEFÜGT" : "OFFEN";
        text += ": " + textOf(jsonAt(product, "name")) + "\n" + textOf(jsonAt(product, "reason"));
    }
    text += "\n\nDie Zuordnung gilt für die gewählten Produktmodelle. Sie ersetzt keine technische Produktfreigabe.\n";
    return text;
}

std::vector<CrmDatasheetDocument> listDatasheetDocuments(const Json& project, const Json& catalog) {
    const std::optional<Json> selection = currentDatasheetSelection(project, catalog);
    requireCondition(selection.has_value(), kCrmDatasheetsNotCurrent);
    // A set, because two products can name the same attachment, which must count once in the
    // comparison at the end.
    std::set<std::string> wanted;
    for (const Json& product : jsonAt(*selection, "products")) {
        if (!textIs(jsonAt(product, "status"), "attached")) continue;
        for (const Json& id : jsonAt(product, "attachmentIds")) {
            if (id.is_string()) wanted.insert(id.get<std::string>());
        }
    }
    // Kept in a local variable because the loop below holds references into it. The documents come
    // out in the order of the attachments, not of the products.
    const Json section = readHandoffSection(project);
    std::vector<CrmDatasheetDocument> documents;
    for (const Json& attachment : jsonAt(section, "attachments")) {
        const std::string& id = textOf(jsonAt(attachment, "id"));
        if (!wanted.contains(id)) continue;
        // The section's validation made sha256 64 lower-case hex digits, so
        // the name holds nothing but the hash.
        documents.push_back({id, "Datenblatt-" + textOf(jsonAt(attachment, "sha256")) + ".pdf"});
    }
    // Two documents found for three wanted ids mean that a selected data sheet is not among the
    // attachments, and the whole list is refused.
    requireCondition(documents.size() == wanted.size(), kCrmDatasheetMissing);
    return documents;
}

std::vector<CrmFile> collectDatasheetFiles(const Json& project, const Json& catalog) {
    const std::vector<CrmDatasheetDocument> documents = listDatasheetDocuments(project, catalog);
    const Json attachments = jsonAt(readHandoffSection(project), "attachments");
    // Every listed file is read and checked, duplicates too; the files are
    // independent, so they are read side by side, and the failure of the
    // first one in order is the one reported.
    std::vector<CrmFile> read(documents.size());
    // The vector has its full size beforehand and each index writes only its own element, so no
    // lock is needed.
    parallelFor(documents.size(), [&](std::size_t i) {
        for (const Json& attachment : attachments) {
            if (!textIs(jsonAt(attachment, "id"), documents[i].attachmentId)) continue;
            std::string bytes = readVerifiedAttachment(attachment);
            const std::string& sha = textOf(jsonAt(attachment, "sha256"));
            checkDatasheetPdf(bytes, sha);
            read[i] = {documents[i].fileName, std::move(bytes), sha};
            return;
        }
    });
    std::vector<CrmFile> files;
    std::unordered_set<std::string> taken;
    for (CrmFile& file : read) {
        // Attachments with equal bytes share a digest and therefore a file name, so only the first
        // is kept. An element for which no attachment matched still has an empty digest and is
        // left out.
        if (!file.sha256.empty() && taken.insert(file.sha256).second) files.push_back(std::move(file));
    }
    return files;
}

// The stem follows the content: the same project and version give the same file names again, while
// a change in either gives a different stem, barring a collision in the 12 hex digits.
std::string crmDocumentStem(const Json& project, std::string_view applicationVersion) {
    Json key = Json::object();
    key["project"] = project;
    key["version"] = std::string(applicationVersion);
    return "Vantero-" + sha256Hex(canonicalJson(key)).substr(0, 12);
}

std::vector<CrmFile> collectCrmDatasheets(const CrmDocumentInputs& inputs) {
    return collectDatasheetFiles(inputs.project, inputs.catalog);
}

Json buildCrmDocumentEntries(const CrmDocumentInputs& inputs, const std::vector<CrmFile>& datasheets) {
    const std::string stem = crmDocumentStem(inputs.project, inputs.applicationVersion);
    const std::optional<Json> selection = currentDatasheetSelection(inputs.project, inputs.catalog);
    Json entries = Json::array();
    entries.push_back(buildCrmUploadEntry(stem + "-Planung.txt", writeJsonIndented(inputs.project)));
    entries.push_back(buildCrmUploadEntry(stem + "-Produkte.csv", inputs.materialCsv));
    entries.push_back(buildCrmUploadEntry(stem + "-Bericht.pdf", inputs.reportPdf));
    // Without a current selection the summary is still written, from a null selection;
    // listDatasheetDocuments throws in that case.
    entries.push_back(
        buildCrmUploadEntry(stem + "-Datenblaetter.txt", describeDatasheetsText(selection.value_or(Json()))));
    // The data sheets are encoded side by side; the first refused one in
    // order is reported.
    std::vector<Json> sheets(datasheets.size());
    parallelFor(datasheets.size(), [&](std::size_t i) {
        const CrmFile& file = datasheets[i];
        // A data sheet's bytes were checked against its digest when read; not hashed a third time.
        sheets[i] = file.sha256.empty() ? buildCrmUploadEntry(file.name, file.bytes)
                                        : makeUploadEntry(file.name, file.bytes, file.sha256);
    });
    for (Json& sheet : sheets) entries.push_back(std::move(sheet));
    return entries;
}

Json uploadCrmFiles(JsonApiClient& client, const Json& projectId, const Json& customerId, const Json& entries) {
    checkCrmProjectId(projectId);
    // Loaded anew, so the customer is compared with what the CRM holds now. A null customerId is
    // refused even if the project there has none either.
    const Json loaded = loadCrmProject(client, projectId);
    requireCondition(!customerId.is_null() && jsonEquals(jsonAt(jsonAt(loaded, "project"), "customerId"), customerId),
                     kCrmCustomerChanged);
    requireCondition(entries.is_array(), kCrmUploadFileChanged);
    // The entries are independent: checked side by side, the first broken
    // one in order reported, and all of them before anything is sent.
    parallelFor(entries.size(), [&](std::size_t i) {
        const Json& entry = entries[i];
        const std::optional<std::string> bytes = decodeBase64Strict(textOf(jsonAt(entry, "content")));
        requireCondition(bytes.has_value(), kCrmUploadFileChanged);
        // The entry built anew, without encoding the bytes a second time.
        checkCrmUploadFile(textOf(jsonAt(entry, "name")), *bytes);
        // The digest is taken over the decoded bytes, so content altered since the entry was built
        // is noticed.
        requireCondition(textIs(jsonAt(entry, "sha256"), sha256Hex(*bytes)), kCrmUploadFileChanged);
    });
    Json answers = Json::array();
    // Sent one after the other in entry order. An exception ends the loop, and files sent before
    // it are not taken back. Digest and size served the check above and are not part of the
    // request.
    for (const Json& entry : entries) {
        Json body = Json::object();
        body["projectId"] = projectId;
        body["name"] = entry["name"];
        body["content"] = entry["content"];
        answers.push_back(client.requestJson("/api/projects/file/add", body));
    }
    return answers;
}

}  // namespace vantero
