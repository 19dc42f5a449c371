#pragma once
// The park tile "Park · Trafostationen und Wechselrichtergruppen" of the
// plant-structure section: the park switch, stations, inverter groups with
// their station and string allocations, and the collector cable id. It is
// built from a deep copy of the open project's groundPark and writes the
// whole copy after every change; its owner builds it anew afterwards.
#include <QWidget>
#include <functional>
#include <string>

#include "document/json.hpp"
#include "shell/field_list.hpp"

class QVBoxLayout;

namespace vantero {

class FormHost;

class ParkStructureTile final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The hosting page's refresh after a write.
        std::function<void()> refresh;
        // Asks the confirmation; the real one is confirmAction.
        std::function<bool(const QString&)> confirm;
        // Opens the lists' fields dialogs; empty: the modal dialog.
        RepeatableEntryList::DialogRunner dialogRunner;
    };
    ParkStructureTile(FormHost& host, Hooks hooks, QWidget* parent = nullptr);

    // setProjectField with both, then the host page's refresh. A refusal
    // goes to the snack bar and writes nothing. True when written.
    bool editParkField(const std::string& path, const Json& value);

private:
    void build();
    // The working copy, checked as the whole park first, at "groundPark".
    void writePark(const Json& park);
    void createPark();

    FormHost& host_;
    Hooks hooks_;
    Json park_;
};

}  // namespace vantero
