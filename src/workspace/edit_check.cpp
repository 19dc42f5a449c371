/*
 * Decides whether an edited document may be kept, and writes single values so that they can be
 * taken back. Validation failures are carried as exception pointers, which editRefusal compares by
 * their sentences. PathWrite trades values between the document and other_, so undo and redo must
 * alternate, starting with undo, and the root must outlive it.
 */
#include "workspace/edit_check.hpp"

#include <charconv>

#include "document/error_sentence.hpp"
#include "document/project_document.hpp"

namespace vantero {

namespace {

// The value at path, null when a step is missing or cannot be followed.
Json* findAtPath(Json& root, std::string_view path) {
    Json* current = &root;
    std::size_t start = 0;
    while (current != nullptr) {
        const std::size_t dot = path.find('.', start);
        const std::string_view step = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (current->is_object()) {
            const auto it = current->find(step);
            current = it == current->end() ? nullptr : &*it;
        } else if (current->is_array()) {
            std::size_t index = 0;
            const char* end = step.data() + step.size();
            const auto read = std::from_chars(step.data(), end, index);
            // The whole step must be a number within the array: "2x", "-1" and an empty step all
            // end the search with null.
            const bool valid = !step.empty() && read.ec == std::errc() && read.ptr == end && index < current->size();
            current = valid ? &(*current)[index] : nullptr;
        } else {
            current = nullptr;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return current;
}

}  // namespace

std::exception_ptr saveValidationFailure(const ProjectDocumentService& documents, const Json& project) {
    try {
        documents.validateProjectDocument(project, false);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

std::string failureSentence(const std::exception_ptr& failure) { return errorSentence(failure); }

std::exception_ptr editRefusal(const ProjectDocumentService& documents, const Json& edited,
                               const std::function<std::string()>& sentenceBefore) {
    std::exception_ptr failure = saveValidationFailure(documents, edited);
    if (!failure) return nullptr;
    // Without a sentenceBefore every failure refuses the edit.
    if (sentenceBefore && sentenceBefore() == failureSentence(failure)) return nullptr;
    return failure;
}

// An existing value is swapped into other_; otherwise setValueAtPath creates the entry and added_
// tells undo to erase it. If that call throws, no object exists and there is nothing to undo.
PathWrite::PathWrite(Json& root, std::string_view path, Json value) : root_(root), path_(path) {
    if (Json* place = findAtPath(root_, path_)) {
        other_ = std::move(value);
        place->swap(other_);
        return;
    }
    setValueAtPath(root_, path_, std::move(value));
    added_ = true;
}

// The place is looked up again each time, since a kept pointer could dangle after other changes.
// For an added "a.b.c", the last dot gives the parent "a.b" and the key "c", whose value moves to
// other_ for redo before the key is erased.
void PathWrite::undo() {
    if (!added_) {
        findAtPath(root_, path_)->swap(other_);
        return;
    }
    const std::size_t dot = path_.rfind('.');
    Json* parent = dot == std::string::npos ? &root_ : findAtPath(root_, std::string_view(path_).substr(0, dot));
    const std::string key = dot == std::string::npos ? path_ : path_.substr(dot + 1);
    other_ = std::move((*parent)[key]);
    parent->erase(key);
}

void PathWrite::redo() {
    if (!added_) {
        findAtPath(root_, path_)->swap(other_);
        return;
    }
    setValueAtPath(root_, path_, std::move(other_));
    other_ = Json();
}

}  // namespace vantero
