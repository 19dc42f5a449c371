#pragma once
// The system's file dialogs behind one interface: Qt dialogs in the
// program, scripted answers in tests.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "workspace/workspace_actions.hpp"

class QDialog;
class QFileDialog;

namespace vantero {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nothing when cancelled. The list shows the files
    // of the kind that is saved (saveFileKind of the name and MIME type).
    virtual std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName,
                                            const QString& mimeType) = 0;
    // One type group (label and extensions without dot); an empty list means no filter.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& typeLabel,
                                            const QStringList& extensions) = 0;
    virtual std::optional<QString> pickFolder(QWidget* parent, const QString& confirmLabel) = 0;
};

// The Qt dialogs are Qt's own, not the desktop's: their texts come from
// the program's German translation and their dates and sizes from its
// German locale, whatever language the desktop speaks.

// The save dialog for a file of the name's kind, starting in the folder
// of the last dialog.
void prepareSaveDialog(QFileDialog& dialog, const QString& suggestedName, const QString& mimeType);
// Dates and sizes in the file list in the program's locale; the file
// model of Qt writes them in the system's, English where LANG is unset.
void showGermanFileColumns(QFileDialog& dialog);

// Runs a file dialog and then closePopupsLeftBy it; the dialog's result.
int runFileDialog(QFileDialog& dialog);
// After a dialog closed: closes a popup it left open (the file name
// completer of a name confirmed with Return is still counted as open, and
// the next click anywhere would only close it) and gives the keyboard back
// to the window behind.
void closePopupsLeftBy(QDialog& dialog);

// The dialogs in use; the Qt ones unless a test installed its own.
FileDialogs& fileDialogs();
// Installs dialogs (not owned); nullptr goes back to the Qt ones.
void setFileDialogs(FileDialogs* dialogs);

// The folder chosen in the system's folder picker, whose confirm button
// reads confirmLabel, or nothing when the picker was cancelled.
std::optional<std::filesystem::path> chooseFolder(QWidget* parent, const QString& confirmLabel);

// Where the next dialog starts: the folder used last in this run, else
// the user's documents folder (or home when there is none).
QString fileDialogStartFolder();
void rememberFileDialogFolder(const QString& folder);

// The text of a file the user chooses, or nothing when cancelled; a file
// above limitBytes fails with "Datei ist zu groß.".
std::optional<std::string> pickTextFile(QWidget* parent, const QStringList& extensions = {QStringLiteral("json")},
                                        qint64 limitBytes = 8388608,
                                        const QString& typeLabel = QStringLiteral("Vantero-Datei"));

// The system's open dialog for the core's file picking, over parent.
class ShellTextFileDialog final : public TextFileDialog {
public:
    explicit ShellTextFileDialog(QPointer<QWidget> parent) : parent_(std::move(parent)) {}
    std::optional<std::filesystem::path> chooseFile(const std::string& typeLabel,
                                                    const std::vector<std::string>& extensions) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace vantero
