#pragma once
// File dialogs that give one scripted answer to every question and keep
// what the screen suggested.
#include <optional>

#include <QString>
#include <QStringList>

#include "shell/file_dialogs.hpp"

namespace vantero::test {

class ScriptedFileDialogs final : public FileDialogs {
public:
    std::optional<QString> answer;
    QString suggested;
    QString mimeType;  // of the last save
    std::optional<QString> saveFile(QWidget*, const QString& name, const QString& mime) override {
        suggested = name;
        mimeType = mime;
        return answer;
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList&) override { return answer; }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return answer; }
};

}  // namespace vantero::test
