#pragma once
// The building blocks of the string design screen: the strings table of a
// proposal, a proposal tile with its adopt button, the sketch of one roof
// face and the card of the adopted proposal.
#include <QWidget>
#include <functional>
#include <string>

#include "document/json.hpp"

class QTableWidget;

namespace vantero {

// One roof face drawn by the string plan painter, 300 px high.
class StringSketchView final : public QWidget {
    Q_OBJECT
public:
    StringSketchView(Json surface, Json strings, QWidget* parent = nullptr);
    const Json& surface() const { return surface_; }
    const Json& strings() const { return strings_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Json surface_;
    Json strings_;
};

// The table of the proposal's string records, in their order.
QTableWidget* buildStringsTable(const Json& proposal, QWidget* parent = nullptr);

// A collapsed tile "<units> × <name>" whose content holds the strings table,
// the warnings and the adopt button ("Mit Lastbegrenzung übernehmen" when
// loadLimit is set), which calls adopt.
QWidget* buildProposalTile(const Json& proposal, bool loadLimit, std::function<void()> adopt,
                           QWidget* parent = nullptr);

using AdoptProposal = std::function<void(const Json& proposal, bool loadLimit)>;

// The result cards of a design result: "Passende Kombinationen" (at most 8
// tiles, the hint when there is none), "Nur mit Lastbegrenzung" and "Nicht
// vorgeschlagene Geräte" (the full count, at most 200 rows) when not empty.
QWidget* buildResultCards(const Json& result, const AdoptProposal& adopt, QWidget* parent = nullptr);
// The same; a device refused for its open product review also gets the
// sentence on released products and a button that calls ownProduct with the
// device's name.
using OwnProductFor = std::function<void(const std::string& deviceName)>;
QWidget* buildResultCards(const Json& result, const AdoptProposal& adopt, const OwnProductFor& ownProduct,
                          QWidget* parent);

struct AdoptedCardActions {
    std::function<void()> openSystem;
    std::function<void()> remove;
};

// "Übernommener Verschaltungsvorschlag" over the project's electrical record:
// the strings table and one sketch per face of roof.surfaces. A face without
// a polygon of some width and height gets its name but no sketch.
QWidget* buildAdoptedProposalCard(const Json& project, const AdoptedCardActions& actions, QWidget* parent = nullptr);

}  // namespace vantero
