/*
 * Turns laid-out pages into the bytes of one PDF. renderPdf opens a cairo surface that streams
 * into a string, sets the document information, then gives each page its own size, its content and
 * after that its frame items. drawItem chooses the drawing by item kind: fills and text go to
 * cairo and pango, pictures through drawSvg or drawRaster, links and anchors as empty tag pairs
 * whose attributes carry place and target. Links and outline entries reach their anchors by equal
 * names alone. The bytes are complete only once the surface is finished.
 */
#include "reports/pdf_render.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "document/clock.hpp"
#include "exports/export_worker.hpp"
#include "reports/pdf_fonts.hpp"
#include "reports/pdf_images.hpp"

namespace vantero {

namespace {

// cairo calls this for each chunk of output. The closure is the string owned by renderPdf, which
// therefore has to outlive the surface.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A value inside a cairo tag attribute string: quoted, ' and \ escaped.
std::string quoted(const std::string& text) {
    // Haus 'A' becomes 'Haus \'A\'', so a quote inside a title or address does not end the
    // attribute early.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Scales the drawing into r. The handle and the exchanged font map are both put in order before
// the result is judged, so the throw at the end leaves nothing behind.
void drawSvg(const PdfFonts& fonts, cairo_t* cr, const ImageData& image, const Rect& r) {
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(image.bytes.data()),
                                                   image.bytes.size(), nullptr);
    if (!handle) throw std::runtime_error("Zeichnung lässt sich nicht darstellen.");
    // librsvg lays out its texts with the thread's default font map: while
    // it draws, that map knows only the two document fonts.
    PangoFontMap* previous = pango_cairo_font_map_get_default();
    // The thread's default holds its own reference to the map and gives it up when another is set;
    // this extra one keeps the former map alive until it is put back.
    g_object_ref(previous);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(fonts.svgFontMap()));
    RsvgRectangle viewport{r.x, r.y, r.w, r.h};
    GError* error = nullptr;
    const gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(previous));
    g_object_unref(previous);
    if (error) g_clear_error(&error);
    g_object_unref(handle);
    if (!ok) throw std::runtime_error("Zeichnung lässt sich nicht darstellen.");
}

// The caller destroys the returned surface. On failure it is destroyed here before the exception
// leaves.
cairo_surface_t* rasterSurface(const ImageData& image) {
    cairo_surface_t* surface = nullptr;
    if (image.kind == ImageData::Kind::Png) {
        surface = decodePngSurface(image.bytes);
    } else if (image.kind == ImageData::Kind::Jpeg) {
        // No pixels are drawn on this surface: it carries the size, and cairo's PDF output embeds
        // the attached JPEG data as it is instead of compressing the picture again.
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.pixelWidth, image.pixelHeight);
        // cairo keeps the pointer beyond this call, so it gets a heap copy of its own together
        // with std::free to release it.
        auto* copy = static_cast<unsigned char*>(std::malloc(image.bytes.size()));
        if (copy) {
            std::memcpy(copy, image.bytes.data(), image.bytes.size());
            cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, image.bytes.size(), std::free, copy);
        }
    } else {
        // cairo decides the row length, while the rows in argb are packed, so each row is copied
        // on its own. At 100 pixels width row 2 starts at byte 800 in argb but at 2 * stride in
        // the surface.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.pixelWidth);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.pixelWidth, image.pixelHeight);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(surface);
            unsigned char* dst = cairo_image_surface_get_data(surface);
            for (int y = 0; y < image.pixelHeight; ++y)
                std::memcpy(dst + y * stride, image.argb.data() + static_cast<std::size_t>(y) * image.pixelWidth * 4,
                            static_cast<std::size_t>(image.pixelWidth) * 4);
            cairo_surface_mark_dirty(surface);
        }
    }
    // One test for all three branches: decodePngSurface leaves the status check to its caller, and
    // a failed surface of the last branch was skipped above without copying.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("Bild lässt sich nicht darstellen.");
    }
    return surface;
}

void drawRaster(cairo_t* cr, const ImageData& image, const Rect& r) {
    cairo_surface_t* surface = rasterSurface(image);
    cairo_save(cr);
    cairo_translate(cr, r.x, r.y);
    // After this one surface pixel is one unit: a picture 200 pixels wide in a rect 100 wide gets
    // the factor 0.5. Both directions scale separately, so the rect decides the proportions. The
    // pixel sizes must not be 0.
    cairo_scale(cr, r.w / image.pixelWidth, r.h / image.pixelHeight);
    cairo_set_source_surface(cr, surface, 0, 0);
    // The filter belongs to the pattern that the line above created, so it can only be set
    // afterwards.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

PangoAlignment pangoAlign(HAlign a) {
    return a == HAlign::Left ? PANGO_ALIGN_LEFT : a == HAlign::Center ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT;
}

void drawItem(const PdfFonts& fonts, cairo_t* cr, const PageItem& item) {
    const Rect& r = item.rect;
    switch (item.kind) {
        case PageItem::Kind::Fill:
            setColor(cr, item.color);
            cairo_rectangle(cr, r.x, r.y, r.w, r.h);
            cairo_fill(cr);
            break;
        case PageItem::Kind::Text: {
            // The width is rounded up to pango's unit of 1/1024: 100.0001 becomes 102401 / 1024.
            // Rounded down, a text measured at just this width could wrap once more.
            PangoLayout* layout = fonts.makeLayout(item.text, item.fontSize, item.bold, item.lineSpacing,
                                                   std::ceil(r.w * PANGO_SCALE) / PANGO_SCALE, pangoAlign(item.align),
                                                   item.maxLines, item.letterSpacing);
            setColor(cr, item.color);
            cairo_move_to(cr, r.x, r.y);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
            break;
        }
        case PageItem::Kind::Image:
            if (!item.image) break;
            if (item.image->kind == ImageData::Kind::Svg) {
                drawSvg(fonts, cr, *item.image, r);
            } else {
                drawRaster(cr, *item.image, r);
            }
            break;
        case PageItem::Kind::Link: {
            // An anchor wins over an address when an item has both.
            const std::string target = item.anchor.empty() ? "uri=" + quoted(item.uri) : "dest=" + quoted(item.anchor);
            const std::string attributes = target + " rect=[" + number(r.x) + " " + number(r.y) + " " + number(r.w) +
                                           " " + number(r.h) + "]";
            // Nothing is drawn between begin and end; the clickable area comes from the rect
            // attribute alone.
            cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
            cairo_tag_end(cr, CAIRO_TAG_LINK);
            break;
        }
        case PageItem::Kind::Anchor: {
            const std::string attributes =
                "name=" + quoted(item.anchor) + " x=" + number(r.x) + " y=" + number(r.y);
            cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.c_str());
            cairo_tag_end(cr, CAIRO_TAG_DEST);
            break;
        }
    }
}

// cairo's date form: "YYYY-MM-DDThh:mm:ssZ".
std::string pdfDate(std::int64_t micros) { return formatUtcInstant(micros).substr(0, 19) + "Z"; }

}  // namespace

std::string renderPdf(const PdfFonts& fonts, const std::vector<Page>& pages, const std::vector<PdfOutlineItem>& outline,
                      const DocumentInfo& info, std::int64_t createdMicros) {
    std::string out;
    // cairo wants a size at creation. Without pages A4 stands in; otherwise each page sets its own
    // size below.
    const PageSize first = pages.empty() ? PageSize::a4() : pages.front().size;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, first.width, first.height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, info.author.c_str());
    if (!info.creator.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
    if (!info.subject.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, info.subject.c_str());
    const std::string date = pdfDate(createdMicros);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());
    cairo_t* cr = cairo_create(surface);
    try {
        for (const Page& page : pages) {
            throwIfExportCancelled();
            // Has to come before the page's first drawing, since cairo changes the size of the
            // current page only while it is still empty.
            cairo_pdf_surface_set_size(surface, page.size.width, page.size.height);
            for (const PageItem& item : page.items) drawItem(fonts, cr, item);
            for (const PageItem& item : page.frameItems) drawItem(fonts, cr, item);
            cairo_show_page(cr);
        }
        for (const PdfOutlineItem& entry : outline) {
            const std::string link = "dest=" + quoted(entry.anchor);
            cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, entry.title.c_str(), link.c_str(),
                                          static_cast<cairo_pdf_outline_flags_t>(0));
        }
    } catch (...) {
        // Destroying the surface can still write through appendBytes, which works because out
        // lives until the function is left.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the file, and an error on the way stays in the status. So the
    // status is read after this and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("PDF lässt sich nicht schreiben: ") + cairo_status_to_string(status));
    return out;
}

}  // namespace vantero
