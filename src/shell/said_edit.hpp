#pragma once
// Document edits that take away what the planner typed or confirmed say so
// in the snack bar, with "Rückgängig", which puts the project back as it was
// before the edit, through the controller, while nothing else changed since.
// One watch per workspace window says it for every edit that ends a
// confirmation; an action that replaces a typed value runs through
// runSaidEdit and names the value it replaced.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"

class QWidget;

namespace vantero {

class FormHost;
class WorkspaceModel;

inline constexpr const char* kDocumentUndoStale =
    "Seither wurde das Projekt weiter geändert. „Rückgängig“ ist nicht mehr möglich.";

// Watches the open project: after an edit that ended a confirmation (the
// prices, the metering approval, …) the snack bar of context names it.
class DocumentEditWatch final : public QObject {
public:
    DocumentEditWatch(WorkspaceModel& model, QWidget* context);
    ~DocumentEditWatch() override;

    // Takes the current project as the state the next edit is compared with.
    void rebase();

private:
    void changed();

    WorkspaceModel& model_;
    QPointer<QWidget> context_;
    std::uint64_t listener_ = 0;
    // The project before the next edit, kept only while a confirmation holds.
    std::optional<Json> before_;
    std::int64_t revision_ = 0;
    std::string projectId_;
};

// The snack bar over context with text and "Rückgängig", which stores before
// as the project again while the same project is open and holds what it
// holds now; else it says kDocumentUndoStale.
void showDocumentUndoNotice(QWidget* context, FormHost& host, Json before, const QString& text);
void showDocumentUndoNotice(QWidget* context, WorkspaceModel& model, Json before, const QString& text);

// What an edit replaced of the planner's input, as a sentence; empty for
// nothing.
using ReplacedInput = std::function<std::string(const Json& before, const Json& after)>;

// Runs edit as one document edit. When it changed the project and replaced
// typed input or ended a confirmation, the snack bar says so with
// "Rückgängig"; an edit that changed nothing says nothing. A failure goes to
// host.showError; false then.
bool runSaidEdit(FormHost& host, QWidget* context, const std::function<void()>& edit, const ReplacedInput& replaced);

}  // namespace vantero
