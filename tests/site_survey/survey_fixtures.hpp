/*
 * Supplies the survey tests with one small questionnaire and with builders for answers, media
 * entries and new surveys. New surveys carry the version of that questionnaire, and the tests fill
 * in answers, roof sheets and media themselves. The functions are inline, so several test files
 * can include this header without clashing definitions.
 */
#pragma once
// Small questionnaires and surveys of the survey tests.
#include <string>

#include "document/json.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero::survey_test {

// Four sections: "start" (p01), "usage" (p02), "roof" (p03, repeatable),
// "closing" (p04); one required roof photo and one required site photo.
inline SurveyTemplate smallTemplate() {
    // Answer keys combine the position of the section with the field name: "projekt" in the first
    // section becomes p01_projekt. p02_ignoriert is marked as required, yet the completion tests
    // expect no issue for it, because fields of "usage" are not checked. The two number fields
    // differ on purpose of coverage: p03_neigung is optional with a narrow range, p03_laenge
    // required with a wide one.
    return surveyTemplateFromText(R"({
      "version": "test-1",
      "sections": [
        {"id": "start", "title": "Start", "intro": "i", "blocks": [
          {"kind": "fields_row", "args": [[["projekt", "Projekt"], ["zaehler", "Zähler"]]]},
          {"kind": "checks", "args": [[["zugang", "Zugang geklärt"]]]},
          {"kind": "box", "args": ["notiz", "Notiz"]}]},
        {"id": "usage", "title": "Nutzung", "intro": "i", "blocks": [
          {"kind": "fields_row", "args": [[["ignoriert", "Wird nicht geprüft"]]]}]},
        {"id": "roof", "title": "Dach", "intro": "i", "repeatable": true, "blocks": [
          {"kind": "fields_row", "args": [[["flaeche", "Fläche"], ["neigung", "Neigung"]]]},
          {"kind": "fields_row", "args": [[["laenge", "Länge"]]]}]},
        {"id": "closing", "title": "Abschluss", "intro": "i", "blocks": []}
      ],
      "fieldOptions": {
        "p01_projekt": {"required": true},
        "p01_zugang": {"required": true},
        "p02_ignoriert": {"required": true},
        "p03_flaeche": {"required": true},
        "p03_neigung": {"input": "number", "min": 0, "max": 2},
        "p03_laenge": {"required": true, "input": "number", "min": 0, "max": 100000}
      },
      "photoMotifs": [
        {"id": "ansicht", "label": "Ansicht", "section": "start", "required": true},
        {"id": "dach", "label": "Dachfläche", "section": "roof", "required": true},
        {"id": "detail", "label": "Detail", "section": "roof", "required": false}
      ],
      "statuses": {"recorded": "Erfasst", "open": "Offen", "inaccessible": "Nicht zugänglich", "notApplicable": "Entfällt"},
      "evidence": {"measured": "Gemessen", "unknown": "Unbekannt"},
      "references": []
    })");
}

// The defaults describe a settled answer: recorded and measured. An empty value is still an open
// point for a required text field.
inline Json answer(const std::string& value, const std::string& status = "recorded",
                   const std::string& source = "measured", const std::string& note = "") {
    return Json::object({{"value", value}, {"status", status}, {"source", source}, {"note", note}});
}

// Hash and size are computed from the bytes, so a test that needs the file must supply exactly the
// same bytes. The section is "media" whatever the motif, and the name ends in .jpg whatever the
// type; a sheet is linked through roofId alone.
inline Json mediaEntry(const std::string& id, const std::string& bytes, const std::string& motif = "",
                       const std::string& roofId = "", const std::string& mime = "image/jpeg") {
    return Json::object({{"id", id},
                         {"sha256", sha256Hex(bytes)},
                         {"size", bytes.size()},
                         {"name", id + ".jpg"},
                         {"mime", mime},
                         {"section", "media"},
                         {"roofId", roofId},
                         {"motif", motif},
                         {"caption", ""},
                         {"addedAt", "2026-03-04T09:00:00.000Z"}});
}

inline Json newSurvey() { return newSurveyDocument("test-1"); }

}  // namespace vantero::survey_test
