#pragma once
// Category, note and data-sheet product bindings of a project attachment
// ("Projektunterlage zuordnen"), and the two list actions on stored
// attachments.
#include <map>
#include <string>

#include "document/json.hpp"
#include "exports/handoff_store.hpp"

namespace vantero {

inline constexpr const char* kAttachmentNotFound = "Projektunterlage wurde nicht gefunden.";
inline constexpr const char* kStaleBinding = "Produktstand geändert. Zuordnung erneut prüfen.";
inline constexpr const char* kProductStillOpen = "Hersteller und Modell sind noch offen.";

// One row per binding of every data-sheet product, in product order:
// {positionId, productKey, name, selected}.
Json listBindableProducts(const Json& project, const Json& catalog);

// positionId → productKey of the record's bindings.
using AttachmentBindings = std::map<std::string, std::string>;
AttachmentBindings attachmentBindingsOf(const Json& record);
// The record's category; `other` when it has none.
std::string attachmentCategoryOf(const Json& record);

// "Zuordnen": a copy of record with category, the bindings of the
// selected rows the map still names with their own product key (data
// sheets only, empty for any other category) and the trimmed notes.
// Throws the hand-off validation's sentence.
Json confirmAttachmentAssignment(const Json& record, const std::string& category, const AttachmentBindings& bindings,
                                 const Json& bindableRows, const std::string& notes);

// Replaces the stored attachment of the record's id in place and stores
// the section; kAttachmentNotFound when it is gone.
void storeReassignedAttachment(HandoffSectionHost& host, const Json& record);
// Appends a new attachment and stores the section.
void storeNewAttachment(HandoffSectionHost& host, const Json& record);
// "Zuordnung entfernen": no confirmation; the file stays where it is.
void removeAttachment(HandoffSectionHost& host, const std::string& attachmentId);

// fileSizeText of the bytes ("850 Byte", "11 KB"); a non-number counts as 0.
std::string formatAttachmentSize(const Json& bytes);

}  // namespace vantero
