#pragma once
// What the product dialog's controls do to its working copy, and the
// release rule applied after "Speichern". No toolkit: the dialog calls these
// and rebuilds where they say so.
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kEditedReleaseReason = "Technische Daten beim Kunden geändert – Prüfung offen";
inline constexpr const char* kOwnProductAction = "Als eigenes Produkt anlegen";
inline constexpr const char* kLocalReviewRefused =
    "Ein Katalogartikel wird nur durch ein signiertes Katalog-Update freigegeben; die eigene Prüfung zählt hier "
    "nicht. Mit „Als eigenes Produkt anlegen“ die Daten in ein eigenes Produkt übernehmen und dort prüfen.";

// "Preis (€)": a number sets the price; null (emptied field) opens the price;
// nothing (an unreadable entry) leaves no price and no open price, so the
// price rule refuses saving until the field is fixed.
void setArticlePriceEntry(Json& article, const std::optional<Json>& entry);

// "Kostenkategorie": another category drops `electrical` and, unless the new
// one is "battery", `batterySpec`. False when category was already set.
bool switchArticleCategory(Json& article, const std::string& category);
// The values given in the data sheet (`electrical`, past what its fresh
// template holds) and the storage data that before had and after lost:
// 0 when nothing given goes.
std::size_t droppedDatasheetValues(const Json& before, const Json& after);

// "Elektrische Daten für Verschaltung pflegen": a fresh empty block for the
// article's category, or none.
void setElectricalDataEnabled(Json& article, bool enabled);

// "Nutzbare Speicherkapazität (kWh)": a number or null, marked as edited here.
void setUsableCapacity(Json& article, const Json& value);

// After a save of an article passed in: when before has a release and the
// product fingerprint changed, edited's release becomes a draft copy with
// the reason above and its data-sheet values lose their confirmation. The
// confirmation tick alone changes no data and counts as no edit.
void markEditedRelease(const Json& before, Json& edited);

// Why an article's own data-sheet confirmation cannot release it: any
// article with a release record is released only by a signed catalog
// update. Nothing for an own article (no release record).
std::optional<std::string> localReviewRefusal(const Json& article);

// The editor's hint for an article from a device file, or nothing for others.
std::optional<std::string> deviceImportHint(const Json& article);

}  // namespace vantero
