/*
 * Loads the report fonts and theme for the tests, picks items out of laid-out pages, and examines
 * finished PDF files with Poppler's command line tools. The fonts and the theme are created on
 * first use and then shared by the whole process. The PDF helpers write the bytes to a temporary
 * file, run a command on it and read back text or rendered pages; the file goes away when the
 * helper returns. Small one-colour images can be made in memory and wrapped as data URIs.
 */
#include "report_fixture.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "document/base64.hpp"

namespace vantero::testing_support {

namespace {

// The folder comes from the environment. If the variable is unset or empty, "assets" relative to
// the working directory is used, so the test must then be started from the matching folder.
std::string readAsset(const std::string& name) {
    const char* dir = std::getenv("VANTERO_ASSETS_DIR");
    const std::string path = std::string(dir && *dir ? dir : "assets") + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing asset " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

const std::string& regularFontBytes() {
    // Read once, at the first call; later calls return the same string. If reading throws, nothing
    // is stored and the next call tries again.
    static const std::string bytes = readAsset("fonts/NotoSans-Regular.ttf");
    return bytes;
}

const std::string& boldFontBytes() {
    static const std::string bytes = readAsset("fonts/NotoSans-Bold.ttf");
    return bytes;
}

const ReportTheme& sharedTheme() {
    // Pulls in both fonts on first use. The reference stays valid until the program ends, so
    // layouts may hold on to the fonts inside.
    static const ReportTheme theme = buildReportTheme(regularFontBytes(), boldFontBytes());
    return theme;
}

ReportContext fontContext(Json result) { return initReportContext(std::move(result), regularFontBytes(), boldFontBytes()); }

// The pointers lead into the given vector and keep its order. They are valid only as long as that
// vector lives and is not changed.
std::vector<const PageItem*> itemsOf(const std::vector<PageItem>& items, PageItem::Kind kind) {
    std::vector<const PageItem*> out;
    for (const PageItem& item : items)
        if (item.kind == kind) out.push_back(&item);
    return out;
}

std::vector<const PageItem*> fillsOf(const std::vector<PageItem>& items, Color color) {
    std::vector<const PageItem*> out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Fill && item.color == color) out.push_back(&item);
    return out;
}

// Compares the whole text, not a part of it, and returns the first match. A text that occurs twice
// gives only its first run, and none gives null, which callers check before use where absence is
// possible.
const PageItem* textRun(const std::vector<PageItem>& items, const std::string& text) {
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text && item.text == text) return &item;
    return nullptr;
}

}  // namespace vantero::testing_support

#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace vantero::testing_support {

namespace {

// Holds the PDF on disk for as long as the object lives, so it must stay in scope until the
// command has finished.
struct TempPdf {
    std::string path;
    explicit TempPdf(const std::string& bytes) {
        char name[] = "/tmp/vantero-pdf-test-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp");
        // Only the unique, already created file name is needed; the content is written through a
        // stream afterwards.
        close(fd);
        path = name;
        // The unnamed stream is closed at the end of this statement, so the data is on disk before
        // a tool opens the file.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempPdf() { std::filesystem::remove(path); }
};

// Collects what the command writes to standard output, byte for byte. The exit status plays no
// part, so callers judge by the text.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen");
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

// Cairo hands over the PNG in several pieces, and each is appended to the string behind the
// closure.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string popplerOutput(const std::string& pdf, const std::string& toolAndArguments) {
    TempPdf file(pdf);
    std::string command = toolAndArguments;
    // The file path replaces the first "{}" or, without one, goes to the end: "pdftotext {} -"
    // needs it in the middle, "pdffonts" only at the end.
    const std::size_t slot = command.find("{}");
    if (slot == std::string::npos) {
        command += " " + file.path;
    } else {
        command.replace(slot, 2, file.path);
    }
    // Error messages are merged into the output, so a failed tool shows up in the text a test
    // prints.
    return commandOutput(command + " 2>&1");
}

// Splits the text at the form feed that ends each page and shrinks every run of white space to one
// space, so line breaks do not matter in a search. "A\n\fB\n\f" becomes "A " and "B ".
std::vector<std::string> pageTexts(const std::string& pdf) {
    const std::string raw = popplerOutput(pdf, "pdftotext {} -");
    std::vector<std::string> pages{""};
    bool blank = false;
    for (char c : raw) {
        if (c == '\f') {
            pages.emplace_back();
            blank = false;
            continue;
        }
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (space && !blank) pages.back() += ' ';
        if (!space) pages.back() += c;
        blank = space;
    }
    // The form feed after the last page opens one more entry, which is dropped here. Empty pages
    // further in front stay and keep the page numbers right.
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

std::string joined(const std::vector<std::string>& pages) {
    std::string all;
    // The added space keeps the last word of a page apart from the first word of the next.
    for (const std::string& p : pages) all += p + " ";
    return all;
}

int inkedPageCount(const std::string& pdf) {
    TempPdf file(pdf);
    const std::string prefix = file.path + "-page";
    // Draws each page as a small grey image whose name starts with the prefix; the low resolution
    // is enough to tell a blank page from a used one.
    commandOutput("pdftoppm -r 20 -gray " + file.path + " " + prefix);
    int inked = 0;
    const std::filesystem::path dir = std::filesystem::path(prefix).parent_path();
    const std::string stem = std::filesystem::path(prefix).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Other files share the folder. The PDF itself lacks the "-page" ending and is passed over
        // too.
        if (name.rfind(stem, 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        // One white space byte separates the image header from the pixels and must not be counted
        // as a pixel.
        in.get();
        std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool ink = false;
        // Values from 200 to 255 count as paper. The unsigned cast matters: as a signed char,
        // white would be −1 and pass for ink.
        for (char c : pixels)
            if (static_cast<unsigned char>(c) < 200) ink = true;
        if (ink) ++inked;
        // The temporary PDF object removes only the PDF, so the rendered pages are deleted here
        // one by one.
        std::filesystem::remove(entry.path());
    }
    return inked;
}

std::string pngBytes(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(surface, appendPng, &out);
    cairo_surface_destroy(surface);
    return out;
}

// The pixbuf has no alpha channel, so the last byte of the fill colour has no effect.
std::string jpegBytes(int width, int height) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x16655DFF);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, nullptr);
    // Copied into the string first, because the buffer belongs to GLib and is freed next.
    std::string out(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return out;
}

std::string dataUri(const std::string& type, const std::string& bytes) {
    return "data:" + type + ";base64," + encodeBase64(bytes);
}

}  // namespace vantero::testing_support
