// The save dialog names the kind of file it saves, and Qt's own file
// dialog speaks German: its texts, its dates and sizes.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QApplication>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

#include "shell/application_setup.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/file_kinds.hpp"
#include "fake_workspace.hpp"
#include "scripted_file_dialogs.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

// Checks how a suggested file name and a MIME type become a save filter and a default suffix, and
// how these reach a dialog. The first test calls saveFileKind directly; the second swaps in a
// scripted dialog through setFileDialogs, a setting that outlives the test unless it is put back.
// The others make sure of an application and then work on real Qt widgets. The two that read
// German texts load the translation and set the locale before they build a dialog. Qt fills its
// file list and moves activation in its own time, so such states are waited for and not read at
// once.
TEST(SaveFileKind, ByTheNamesExtensionElseTheMimeType) {
    struct Case {
        const char* name;
        const char* mimeType;
        // Empty together with the suffix when neither name nor MIME type gives a kind.
        const char* filter;
        // Written without its dot. Where a filter holds two patterns, the first one gives the
        // suffix: "Zaehler.jpeg" expects "jpg".
        const char* suffix;
    } cases[] = {
        {"Vantero-Kundenbericht.pdf", "application/pdf", "PDF-Dokument (*.pdf)", "pdf"},
        {"Vantero-Planungspaket.zip", "application/zip", "ZIP-Archiv (*.zip)", "zip"},
        {"Vantero-Quotara-Haus.vtplan.zip", "application/zip", "ZIP-Archiv (*.zip)", "zip"},
        {"Vantero-Preisvorlage.csv", "text/csv", "CSV-Datei (*.csv)", "csv"},
        {"Vantero-Projekt.json", "application/json", "JSON-Datei (*.json)", "json"},
        {"Plan.svg", "image/svg+xml", "SVG-Grafik (*.svg)", "svg"},
        {"Dach.PNG", "image/png", "PNG-Bild (*.png)", "png"},
        {"Zaehler.jpeg", "image/jpeg", "JPEG-Bild (*.jpg *.jpeg)", "jpg"},
        {"Grundstuecksgrenzen.geojson", "application/geo+json", "GeoJSON-Datei (*.geojson)", "geojson"},
        {"Grundstuecksgrenzen.kml", "application/vnd.google-earth.kml+xml", "KML-Datei (*.kml)", "kml"},
        {"Vantero-Kundenvergleich.html", "text/html", "HTML-Dokument (*.html *.htm)", "html"},
        // The name decides over the MIME type: a transfer file is JSON inside.
        {"Vantero-Projekt.vtproject", "application/json", "Vantero-Projektübertragung (*.vtproject)", "vtproject"},
        {"Vantero-Aufnahme.vtsite", "application/json", "Vantero-Aufnahme (*.vtsite)", "vtsite"},
        // Without an extension the MIME type decides.
        {"Sprachnotiz", "audio/wav", "WAV-Audio (*.wav)", "wav"},
        {"Foto vom 1.3. (2)", "image/jpeg", "JPEG-Bild (*.jpg *.jpeg)", "jpg"},
        {"C:\\Fotos.alt\\Zaehler", "Application/PDF", "PDF-Dokument (*.pdf)", "pdf"},
        // An extension of no known kind names itself.
        {"Messung.tiff", "image/tiff", "TIFF-Datei (*.tiff)", "tiff"},
        // Nothing known: no filter.
        {"Anhang", "application/octet-stream", "", ""},
        {".profile", "", "", ""},
    };
    // The rows pin down what counts as an extension. "Dach.PNG" gives "png", so case does not
    // matter. In "Foto vom 1.3. (2)" the text after the last dot is no extension, in
    // "C:\Fotos.alt\Zaehler" the dot belongs to the folder, and in ".profile" it starts the name;
    // the first two then go by their MIME type.
    for (const Case& c : cases) {
        const SaveFileKind kind = saveFileKind(QString::fromUtf8(c.name), QString::fromUtf8(c.mimeType));
        EXPECT_EQ(kind.filter.toStdString(), c.filter) << c.name;
        EXPECT_EQ(kind.defaultSuffix.toStdString(), c.suffix) << c.name;
    }
}

TEST(SaveFileKind, SavingBytesHandsTheMimeTypeToTheDialog) {
    testing::ensureTestApplication();
    test::TempDir dir;
    test::ScriptedFileDialogs dialogs;
    // The save functions take no dialog as an argument, they use the one set here. It lives on
    // this test's stack, so the setting must not outlast the test.
    setFileDialogs(&dialogs);
    // The scripted answer plays the user's choice. It lies in the temporary directory, so the save
    // has a real folder to write to.
    dialogs.answer = QString::fromStdString((dir.path() / "Bericht.pdf").string());
    EXPECT_TRUE(saveBytesWithDialog(nullptr, QStringLiteral("Vantero-Kurzbericht.pdf"), "%PDF-1.7",
                                    QStringLiteral("application/pdf")));
    EXPECT_EQ(dialogs.mimeType, QStringLiteral("application/pdf"));
    // No answer means the user cancelled: the save returns false. The MIME type was handed over
    // all the same, and since saveJsonWithDialog is given none here, it comes from that function.
    dialogs.answer = std::nullopt;
    EXPECT_FALSE(saveJsonWithDialog(nullptr, QStringLiteral("Vantero-Projekt.json"), Json::object()));
    EXPECT_EQ(dialogs.mimeType, QStringLiteral("application/json"));
    // Takes the local dialog out again before it is destroyed. The checks above are EXPECT, which
    // go on after a failure, so this line is reached even then; an ASSERT would return early and
    // leave a dangling pointer.
    setFileDialogs(nullptr);
}

TEST(SaveDialog, QtsOwnDialogFiltersByTheKindAndAddsItsExtension) {
    testing::ensureTestApplication();
    QFileDialog dialog;
    prepareSaveDialog(dialog, QStringLiteral("Vantero-Planungspaket.zip"), QStringLiteral("application/zip"));
    // The filter, the translated texts and the child widgets looked up further down belong to Qt's
    // own dialog; a native one would bring its own.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("ZIP-Archiv (*.zip)")});
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("zip"));

    // With an empty default suffix Qt adds nothing to the name the user types.
    QFileDialog unknown;
    prepareSaveDialog(unknown, QStringLiteral("Anhang"), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(unknown.defaultSuffix(), QString());
}

// Under a bare X server LANG is unset or "C": Qt's file model would write
// "18 Dec 26" and "1.50 KiB". The program's locale is German from the
// start, and numbers in files stay in C form.
TEST(QtGermanTexts, TheFileDialogsListShowsGermanDatesAndSizes) {
    testing::ensureTestApplication();
    // Comes before any dialog is built, so the dialog's texts are looked up with the translation
    // in place.
    ASSERT_TRUE(loadQtGermanTexts(*qApp));
    useGermanLocale();
    EXPECT_EQ(QLocale().monthName(12, QLocale::ShortFormat), QStringLiteral("Dez."));
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("März"));
    // Called with a null pointer, setlocale changes nothing and returns the current setting. A
    // German LC_NUMERIC would make snprintf below print "2,50".
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 2.5);
    EXPECT_STREQ(printed, "2.50");

    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    const QString path = QDir(folder).filePath(QStringLiteral("Bericht.pdf"));
    const QDateTime modified(QDate(2026, 12, 18), QTime(9, 12));
    {
        // The inner scope closes the file and so flushes it. 1536 bytes are 1.5 × 1024, which the
        // list shows as "1,50 KiB".
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1536, 'x'));
    }
    {
        QFile file(path);  // after the write, which sets the time itself
        // setFileTime needs an open file. ReadWrite keeps the content, while WriteOnly alone would
        // truncate the 1536 bytes that the size check counts on.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QFileDialog dialog;
    prepareSaveDialog(dialog, QStringLiteral("Vantero-Kurzbericht.pdf"), QStringLiteral("application/pdf"));
    dialog.setDirectory(folder);
    // The view reads through this proxy, so the texts are checked here; the file system model
    // behind it is needed for finding the file by its path.
    QAbstractItemModel* list = dialog.proxyModel();
    ASSERT_NE(list, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    // QFileSystemModel gathers its entries in the background. A valid index alone is not enough,
    // as the row might still lack the time set above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->index(path).isValid() && files->lastModified(files->index(path)) == modified; }));
    const QModelIndex row = dialog.proxyModel()->mapFromSource(files->index(path));
    // The columns are those of QFileSystemModel: 0 name, 1 size, 2 kind, 3 modification date. The
    // row is the proxy's, which need not match the source's.
    auto shown = [&](int column) { return list->index(row.row(), column, row.parent()).data().toString().toStdString(); };
    EXPECT_EQ(shown(0), "Bericht.pdf");
    EXPECT_EQ(shown(3), "18.12.26 09:12");
    EXPECT_EQ(shown(1), "1,50 KiB");
    EXPECT_EQ(list->headerData(3, Qt::Horizontal).toString().toStdString(), "Änderungsdatum");
}

// Qt's save dialog at 1366 × 768 draws its German texts whole: the places
// beside the list ("Computer"), and each entry's size and kind
// ("Verzeichnis", "PDF-Dokument") and date.
TEST(SaveDialog, ItsGermanTextsAreDrawnWhole) {
    testing::ensureTestApplication();
    ASSERT_TRUE(loadQtGermanTexts(*qApp));
    useGermanLocale();
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    // One folder and one file put both kinds of entry into the list, and they are the two rows
    // waited for below.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Angebote")));
    {
        QFile file(QDir(folder).filePath(QStringLiteral("Bericht.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 61952 bytes are 60.5 × 1024, a longer size text than a file of a few KiB would give.
        file.write(QByteArray(61952, 'x'));
    }
    QFileDialog dialog;
    prepareSaveDialog(dialog, QStringLiteral("Vantero-Kurzbericht.pdf"), QStringLiteral("application/pdf"));
    dialog.setDirectory(folder);
    auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(files->index(folder)) == 2; }));
    // The rows are there, but layout and column widths may still be due; the event loop gets time
    // for them before anything is measured.
    QTest::qWait(50);
    EXPECT_LE(dialog.width(), 1366);
    EXPECT_LE(dialog.height(), 768);

    // "sidebar" and "treeView" are the object names Qt's dialog gives these widgets.
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    bool computer = false;
    for (int row = 0; row < places->model()->rowCount(); ++row) {
        const QModelIndex place = places->model()->index(row, 0);
        const QString text = place.data().toString();
        computer = computer || text == QStringLiteral("Computer");
        // Compared with the viewport, the area that frame and scroll bar leave for drawing.
        EXPECT_GE(places->viewport()->width(), places->sizeHintForIndex(place).width()) << text.toStdString();
    }
    EXPECT_TRUE(computer);

    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    // Shown whatever view mode the dialog opened in, so that its header has laid out the columns
    // when they are measured.
    details->setVisible(true);
    QTest::qWait(20);
    const QModelIndex root = dialog.proxyModel()->mapFromSource(files->index(folder));
    // Column 0, the name, is left out: it can be of any length.
    for (int column = 1; column < 4; ++column) {
        for (int row = 0; row < dialog.proxyModel()->rowCount(root); ++row) {
            const QModelIndex entry = dialog.proxyModel()->index(row, column, root);
            const QString text = entry.data().toString();
            const int needed = details->fontMetrics().horizontalAdvance(text);
            EXPECT_GE(details->header()->sectionSize(column), needed) << column << " " << text.toStdString();
        }
    }
}

// Return in the file name completer accepts Qt's dialog while Qt still
// counts the completer's popup as open, and the next click anywhere in the
// program would only close it. After a file dialog no popup is left and the
// window behind has the keyboard again.
TEST(FileDialogRun, NoPopupOutlivesTheDialog) {
    testing::ensureTestApplication();
    QWidget window;
    window.resize(800, 600);
    window.show();
    // Declared after its parent, so it is destroyed first and takes itself off the window's
    // children; the window then does not delete it a second time.
    QDialog dialog(&window);
    dialog.show();
    dialog.activateWindow();
    auto* popup = new QWidget(&dialog, Qt::Popup);
    popup->resize(200, 40);
    popup->show();
    // The test means something only if Qt really counts the popup as open before the dialog goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == popup; }));
    // The same order as after a real accept: the dialog is already hidden but still exists, and
    // the popup is still its child.
    dialog.hide();
    closePopupsLeftBy(dialog);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(popup->isVisible());
    // Activation comes back from the window system as an event, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

}  // namespace
}  // namespace vantero
