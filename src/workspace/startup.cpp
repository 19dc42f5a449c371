/*
 * Turns the asset and support folders into a running controller and loads the active company's
 * database into it. startWorkspace reads the reference data, form fields and map sources first, so
 * a bad file there fails before a controller exists, and then hands over to openCompanyStore. That
 * function keeps the store, the project and its id in local variables and passes them to the
 * controller once the database steps have succeeded. A catalog that cannot be merged or a project
 * that cannot be opened becomes a status text, while other errors in those steps close the store
 * and reach the caller.
 */
#include "workspace/startup.hpp"

#include <optional>

#include "catalog/manufacturer_catalog.hpp"
#include "document/clock.hpp"
#include "reports/print_logo.hpp"
#include "workspace/active_company.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/files.hpp"
#include "workspace/program_update.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/stored_result.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

Json readAssetJson(const fs::path& assetsFolder, const char* name) {
    const fs::path file = assetsFolder / name;
    std::string text;
    // Translates just the file error, into a message that names the asset without its folder;
    // errors from parsing or from the import guard pass through unchanged.
    try {
        text = readTextFile(file);
    } catch (const fs::filesystem_error&) {
        throw FormatError(std::string("Programmdatei fehlt oder ist nicht lesbar: ") + name);
    }
    Json value = parseJson(text);
    checkImportedJson(value);
    return value;
}

// A list asset whose every element is an object.
Json readObjectListAsset(const fs::path& assetsFolder, const char* name) {
    Json value = readAssetJson(assetsFolder, name);
    bool valid = value.is_array();
    // The array test comes first because a JSON object can be iterated too: {"a":{}} would pass
    // the element check on its own. An empty list is accepted.
    if (valid) {
        for (const Json& element : value) valid = valid && element.is_object();
    }
    requireCondition(valid, std::string(name) + ": Liste von JSON-Objekten erforderlich.");
    return value;
}

std::string errorText(const std::exception& error) { return error.what(); }

}  // namespace

std::string startupErrorText(const std::exception& error) { return kStartupFailed + errorText(error); }

std::unique_ptr<WorkspaceController> startWorkspace(const fs::path& assetsFolder, const fs::path& supportFolder,
                                                    Scheduler& scheduler,
                                                    std::shared_ptr<MainThreadDispatcher> dispatcher) {
    fs::create_directories(supportFolder);
    Json referenceData = loadReferenceData(assetsFolder.string());
    Json fieldDefinitions = readObjectListAsset(assetsFolder, "form_fields.json");
    Json mapSources = readObjectListAsset(assetsFolder, "map_sources.json");
    auto controller = std::make_unique<WorkspaceController>(scheduler, std::move(dispatcher));
    controller->initialize(std::move(referenceData), std::move(fieldDefinitions), std::move(mapSources),
                           supportFolder);
    controller->setPublisherKey(builtInProgramUpdateContext().publisherKey);
    openCompanyStore(*controller, assetsFolder);
    return controller;
}

void openCompanyStore(WorkspaceController& controller, const fs::path& assetsFolder) {
    const ActiveCompany company = loadActiveCompany(controller.supportFolder());
    controller.setCompany(company);
    const fs::path folder = companyDataFolder(controller.supportFolder(), company.id);
    fs::create_directories(folder);
    setLogoPrintFolder(folder / kLogoPrintFolderName);
    ProjectStore store = openProjectStore((folder / kStoreFileName).string(), true);

    Json project;
    std::string projectId;
    std::string status;
    bool created = false;
    try {
        // A database without a company id is claimed for this company; one that carries another id
        // is refused before the catalog merge can change it.
        const auto storedCompany = readSetting(store, kCompanyIdSetting);
        requireCondition(!storedCompany || *storedCompany == company.id, kStoreOfOtherCompany);
        writeSetting(store, kCompanyIdSetting, company.id);

        const Json manufacturerCatalog = readAssetJson(assetsFolder, kManufacturerCatalogFile);
        requireCondition(manufacturerCatalog.is_object(), "Herstellerkatalog ist kein JSON-Objekt.");
        try {
            mergeManufacturerCatalog(store, manufacturerCatalog);
        } catch (const FormatError& e) {
            // The merge has rolled back; the existing catalog still opens.
            status = e.what();
        }

        const auto currentProject = readSetting(store, kCurrentProjectSetting);
        std::optional<Json> stored;
        std::string openFailure;
        if (currentProject) {
            try {
                stored = loadStoredProject(store, *currentProject);
            } catch (const std::exception& e) {
                openFailure = e.what();
            }
        }

        // Catalog and company profile go into the controller before the project is opened, because
        // the steps below read both back from it.
        controller.setCatalog(loadCatalogSnapshot(store, company.name));
        const auto reportInstaller = readSetting(store, "reportInstaller");
        Json profile = company.defaultProfile;
        if (reportInstaller) {
            profile = parseJson(*reportInstaller);
            checkImportedJson(profile);
        }
        controller.setCompanyProfile(profile);

        if (stored) {
            try {
                project = controller.documents().openProjectDocument(*stored);
            } catch (const std::exception& e) {
                openFailure = e.what();
            }
        }
        const bool opened = stored && openFailure.empty();
        created = !opened;
        if (created) project = controller.documents().createProjectDocument();
        // Opened and new projects alike get the current catalog and company profile. Replacing
        // "installer" does not outdate a stored result, since calculationInputStamp leaves that
        // key out.
        project = applyCatalogToProject(std::move(project), controller.catalog());
        project["installer"] = controller.currentCompanyProfile();
        // With currentProject "ab12", an opened project keeps "ab12", and so does the new document
        // when the row is simply missing, as nothing failed. A failure while loading or opening,
        // or no setting at all, gives a fresh id.
        projectId = currentProject && openFailure.empty() ? *currentProject : newShortId();
        if (!openFailure.empty()) {
            // A stored project that no longer opens must not lock the user
            // out: its row stays as it is (versions included) and work goes
            // on in a new project; currentProject is released, last, so that
            // the new project's saves are not refused.
            deleteSetting(store, kCurrentProjectSetting);
            status = "Zuletzt geöffnetes Projekt konnte nicht geöffnet werden: " + openFailure;
        }
    } catch (...) {
        closeProjectStore(store);
        throw;
    }

    controller.setProject(std::move(project));
    controller.setProjectId(std::move(projectId));
    controller.setCurrentProjectUntouched(created);
    controller.setStore(std::move(store));
    controller.setStatus(std::move(status));
    // Needs company, catalog, project, project id and store in place: the result's file name and
    // its input stamp are built from them. Listeners are told afterwards, so they see the project
    // together with its result.
    adoptStoredResult(controller);
    controller.notifyListeners();
}

}  // namespace vantero
