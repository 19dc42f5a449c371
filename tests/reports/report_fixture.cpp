#include "report_fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantero::testing_support {

namespace {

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
    static const std::string bytes = readAsset("fonts/NotoSans-Regular.ttf");
    return bytes;
}

const std::string& boldFontBytes() {
    static const std::string bytes = readAsset("fonts/NotoSans-Bold.ttf");
    return bytes;
}

const ReportTheme& sharedTheme() {
    static const ReportTheme theme = buildReportTheme(regularFontBytes(), boldFontBytes());
    return theme;
}

ReportContext fontContext(Json result) { return initReportContext(std::move(result), regularFontBytes(), boldFontBytes()); }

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

const PageItem* textRun(const std::vector<PageItem>& items, const std::string& text) {
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text && item.text == text) return &item;
    return nullptr;
}

}  // namespace vantero::testing_support
