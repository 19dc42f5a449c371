#pragma once
// The survey transfer record "vantero.site-survey-transfer" (.vtsite): the
// survey document, every original it names as Base64 under its SHA-256,
// and the document hash. Reading checks that no file is missing, added or
// damaged and that the document is the one hashed.
#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>

#include "document/json.hpp"
#include "site_survey/survey_session.hpp"
#include "site_survey/survey_store.hpp"

namespace vantero {

// 110 MiB, counted in UTF-16 code units as the record's text is.
inline constexpr std::size_t kMaxSurveyTransferChars = 115343360;

struct SurveyTransferContent {
    Json survey;
    SurveyFiles files;
};

// The checks of buildSurveyTransfer without the record: the survey is
// valid and files holds the bytes of every media entry, of its size and
// SHA-256 ("Originaldatei fehlt oder ist beschädigt: <name>").
void requireSurveyOriginals(const Json& survey, const SurveyFiles& files);
// Validates the survey and needs the bytes of every media entry, of its
// size and SHA-256, in files.
Json buildSurveyTransfer(const Json& survey, const SurveyFiles& files);
// Every rule of the record in order; nothing is kept from a record that fails.
SurveyTransferContent readSurveyTransfer(std::string_view text);

// The record of an opened survey once its queued saves finished: fails with
// the save error unless ignoreSaveError; originals come from the session's
// new files, else from the store. Built on the store's thread; done runs on
// the main thread.
void buildSessionTransfer(SurveySession& session, bool ignoreSaveError,
                          std::function<void(Json record, std::exception_ptr error)> done);
// The record of the saved survey read back as the office reads a file, with
// every check of readSurveyTransfer; all of it on the store's thread.
void readBackSessionTransfer(SurveySession& session,
                             std::function<void(SurveyTransferContent content, std::exception_ptr error)> done);

}  // namespace vantero
