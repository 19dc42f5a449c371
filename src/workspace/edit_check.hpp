#pragma once
// The edit check: an editor's change is kept only when the edited document,
// with the format version the change needs, passes the save's lenient
// validation, so that the autosave never meets a document it refuses. The
// workspace controller runs it for every field edit, planner store and
// section commit; an editor shows the refusing rule's sentence at its field.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

class ProjectDocumentService;

// The failure with which the save's validation refuses project; null when
// it passes.
std::exception_ptr saveValidationFailure(const ProjectDocumentService& documents, const Json& project);

// The failure that refuses an edit: the one of edited, unless the document
// before the edit (read through sentenceBefore, asked only then) was
// refused with the same sentence, so that a document that is broken
// already can still be mended. Null when the edit may be kept.
std::exception_ptr editRefusal(const ProjectDocumentService& documents, const Json& edited,
                               const std::function<std::string()>& sentenceBefore);

// The sentence of a failure, empty for none.
std::string failureSentence(const std::exception_ptr& failure);

// One value written in place at a dotted path, that can be put back: the
// edit of a field whose rules change nothing else, checked without a copy
// of the whole document.
class PathWrite {
public:
    // Writes value at path with the refusals of setValueAtPath.
    PathWrite(Json& root, std::string_view path, Json value);
    // Puts the value from before back; a key the write added goes again.
    void undo();
    // Writes the value again after undo.
    void redo();

private:
    Json& root_;
    std::string path_;
    // The value that is not in the document at the moment.
    Json other_;
    bool added_ = false;
};

}  // namespace vantero
