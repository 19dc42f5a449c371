#pragma once
// The German names of the document's fields, as the screens label them.
// Refusal sentences, the save banner, imports and snack bars name a field
// by these labels, never by its key.
#include <string>
#include <string_view>

namespace vantero {

// The label of a document key or dotted path ("system.losses",
// "consumption.ev.homeShare", "gridOperator"): the longest known tail of the
// path decides, numbered list steps are skipped, and a bare key that means
// one field wherever it stands is known by itself. Empty when unknown.
std::string_view documentFieldLabel(std::string_view keyOrPath);

// The name a refusal sentence gives for what a rule was handed: a key or a
// path becomes its label, "<prefix> <key>" keeps the prefix and labels the
// key ("Agri-PV sideGapM" → "Agri-PV Mindestabstand seitlich zwischen
// Tischen"); a German label is returned as given.
std::string refusalFieldName(std::string_view labelOrKey);

// A dotted path for a person: each step by its label, a list position as
// "Nr. <n>" counted from 1 ("system.surfaces.0" → "Anlage › Dachflächen ›
// Nr. 1"). Unknown steps stay as they are.
std::string documentPathText(std::string_view path);

}  // namespace vantero
