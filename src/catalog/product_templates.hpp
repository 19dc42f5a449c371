#pragma once
// The empty records of the product editor: a new own article, the empty
// data-sheet block of a category, an empty MPP tracker and an empty
// island-operation record. Every value key starts as null so the editor
// shows an empty field and the validator skips it until it is filled.
#include <cstddef>
#include <string>

#include "document/json.hpp"

namespace vantero {

// A new own article: fresh short id, empty texts, category "module", unit
// "Stück", price 0 (no open price).
Json newCatalogArticleDraft();

// Marks the name of an own copy, so that it stands apart from the article
// it was made from in every list.
inline constexpr const char* kOwnArticleNameSuffix = " (eigenes Produkt)";
// The article name's limit in UTF-16 code units (validateCatalogArticle).
inline constexpr std::size_t kArticleNameMaxUnits = 200;

// A new own article with the data of article: a deep copy under a fresh
// short id, its name followed by kOwnArticleNameSuffix (the name cut so
// that both fit the limit; a name that already ends so stays), without its
// release record and with its data-sheet values not yet confirmed, since
// the confirmation is the installer's own.
Json newOwnArticleFrom(const Json& article);

// The empty `electrical` block of category ("module", else inverter keys;
// "inverter" also gets phases 3, no hybrid and one empty tracker).
Json newElectricalTemplate(const std::string& category);

// One MPP tracker with its eight value keys null.
Json newTrackerTemplate();

// A new `backup` record: mode "none", 3 phases, storage required, nothing
// reviewed, the eight power values null.
Json newBackupPowerRecord();

}  // namespace vantero
