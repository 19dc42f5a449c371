#pragma once
// The section "Anlagenstruktur und Nutzungsabgänge" of the electrician
// plan: the usage outlets of a shared building supply and the park tile
// (ParkStructureTile). It reads the project afresh on every build and
// writes whole sections.
#include <QWidget>
#include <functional>

#include "document/json.hpp"
#include "shell/field_list.hpp"

class QVBoxLayout;

namespace vantero {

class FormHost;

class SupplyStructureEditor final : public QWidget {
    Q_OBJECT
public:
    SupplyStructureEditor(FormHost& host, std::function<void()> onWritten, QWidget* parent = nullptr);
    void refresh();

    // How the lists open their dialogs; tests answer without a modal loop.
    void setDialogRunner(RepeatableEntryList::DialogRunner runner);
    // How the confirmation is asked; tests answer it.
    void setConfirm(std::function<bool(const QString&)> confirm) { confirm_ = std::move(confirm); }

private:
    void rebuild();
    void writeGgv(const Json& ggv);

    FormHost& host_;
    std::function<void()> onWritten_;
    std::function<bool(const QString&)> confirm_;
    RepeatableEntryList::DialogRunner runner_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    Json built_;
};

}  // namespace vantero
