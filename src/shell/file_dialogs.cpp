#include "shell/file_dialogs.hpp"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "document/format_error.hpp"

namespace vantero {
namespace {

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> saveFile(QWidget* parent, const QString& suggestedName) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(suggestedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    }
    std::optional<QString> openFile(QWidget* parent, const QString& typeLabel, const QStringList& extensions) override {
        QString filter;
        if (!extensions.isEmpty()) {
            QStringList patterns;
            for (const auto& e : extensions) patterns << QStringLiteral("*.") + e;
            filter = typeLabel + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
        }
        const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    std::optional<QString> pickFolder(QWidget* parent, const QString& confirmLabel) override {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, confirmLabel);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    }
};

FileDialogs* installed = nullptr;

}  // namespace

FileDialogs& fileDialogs() {
    static QtFileDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void setFileDialogs(FileDialogs* dialogs) { installed = dialogs; }

std::optional<std::string> pickTextFile(QWidget* parent, const QStringList& extensions, qint64 limitBytes,
                                        const QString& typeLabel) {
    const auto path = fileDialogs().openFile(parent, typeLabel, extensions);
    if (!path) return std::nullopt;
    QFile file(*path);
    if (QFileInfo(*path).size() > limitBytes) throw FormatError("Datei ist zu groß.");
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    // Read one byte past the limit: the file may have grown since the size test.
    const QByteArray bytes = file.read(limitBytes + 1);
    if (bytes.size() > limitBytes) throw FormatError("Datei ist zu groß.");
    return bytes.toStdString();
}

}  // namespace vantero
