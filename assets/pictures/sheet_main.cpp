// The contact sheet: every picture once, each demonstration slide beside its step's caption
// as the lesson shows it, and the three screens with their pictures in place, as PNG files.
#include "pictures.h"

#include <png.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>

namespace {

using namespace zelvane::pictures;

// The demonstration's 35 steps: caption lines and the picture shown with them.
struct Step {
    const char* lines[3];
    const char* picture;
};
const Step steps[] = {
    {{"我们先来学习制作", "立方体。请看我", "的示例。"}, nullptr},
    {{"首先，在３Ｄ编辑器", "中选择ＣＲＥＡＴＥ。"}, "1.dat"},
    {{"再选ＢＯＸ。"}, "2.dat"},
    {{"然后，用鼠标指向", "ＴＯＰ区。"}, "3.dat"},
    {{"画出一个框。"}, "5.dat"},
    {{"然后画出一个长度，", "当做立方体的厚度。"}, "7.dat"},
    {{"就生成一个立方体，", "再给它取个名字。"}, "8.dat"},
    {{"你的第一个三维造型", "就摆在眼前了。"}, "9.dat"},
    {{"现在，咱们来个稍微", "复杂一点的。"}, "a1.dat"},
    {{"先选ＣＲＥＡＴＥ，"}, "a1.dat"},
    {{"然后选ＬＳＰＨ－", "ＡＲＥ。"}, "a2.dat"},
    {{"接着按ＳＭＯＯＴＨ。"}, "a3.dat"},
    {{"在ＴＯＰ区画一个圆。"}, "a4.dat"},
    {{"给这个三维造型", "取个名字。"}, "a5.dat"},
    {{"这时就可以在ＵＳＥＲ", "区出现一个球。"}, "a6.dat"},
    {{"选择Ｌｉｇｈｔｓ，"}, "a8.dat"},
    {{"再选择Ｏｍｎｉ，"}, "a9.dat"},
    {{"再选ＣＲＥＡＴＥ，"}, "a7.dat"},
    {{"在球体的旁边建立", "一个光源。"}, "a11.dat"},
    {{"再点取ＳＰＯＴ", "建立点光源。"}, "a12.dat"},
    {{"这时出现点光源。"}, "a13.dat"},
    {{"点取ＳＵＲＦＡＣＥ", "再按ＭＡＴＥＲＩＡＬ"}, "a14.dat"},
    {{"选ＣＨＯＯＳＥ", "在材质中选ＧＯＬＤ"}, "a15.dat"},
    {{"再选ＡＳＳＩＧＮ"}, "a17.dat"},
    {{"选ＯＢＪＥＣＴ，", "来定义物体"}, "a18.dat"},
    {{"再选择ＣＡＭＥＲＡ"}, "a20.dat"},
    {{"选ＣＲＥＡＴＥ，"}, "a21.dat"},
    {{"来建立一个摄象机"}, "a22.dat"},
    {{"就会出现摄象机。"}, "a23.dat"},
    {{"按ＦＯＶ"}, "a24.dat"},
    {{"在ＵＳＥＲ中按键盘", "上的Ｃ，再调整"}, "a25.dat"},
    {{"这时就会出现调整", "好的造型了。"}, "a26.dat"},
    {{"下面按ＲＥＮＤ－", "ＥＲＥＲ，"}, "a27.dat"},
    {{"按ＲＥＮＤＥＲ", "ＶＩＥＷ，"}, "a28.dat"},
    {{"就会看到经过渲染", "的三维造型了。"}, nullptr},
};

// The sheet's colours: the default 16 at 0-15, the cover's own at 16-31.
std::vector<Rgb> sheet_palette(const Palette16& cover) {
    std::vector<Rgb> p(vga_palette().begin(), vga_palette().end());
    p.insert(p.end(), cover.begin(), cover.end());
    return p;
}

void paste(Canvas& dst, const Picture& p, int x, int y, int scale = 1) {
    Canvas src = scale > 1 ? scaled(p.canvas, scale) : p.canvas;
    const int shift = p.file == "cover.dat" ? 16 : 0;
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx)
            dst.set(x + sx, y + sy, static_cast<std::uint8_t>(src.at(sx, sy) + shift));
}

bool write_png(const std::string& path, const RgbImage& image) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(image.width()) * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            Rgb c = image.at(x, y);
            row[3 * x] = c.r, row[3 * x + 1] = c.g, row[3 * x + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A window of the lessons' look: light-grey face, raised frame, blue title bar, white title.
void window(Canvas& c, const Kit& kit, int x, int y, int mx, int my, const std::string& title) {
    fill_rect(c, {x, y}, {mx, my}, 7);
    bevel(c, {x, y, mx - x + 1, my - y + 1}, 15, 8, 7, 0);
    fill_rect(c, {x + 4, y + 4}, {mx - 4, y + 20}, 1);
    draw_hz(c, kit.hz, x + 6, y + 4, title, 15);
}

void button(Canvas& c, const Kit& kit, int x, int y, int mx, int my, std::uint8_t ink, const std::string& name) {
    fill_rect(c, {x, y}, {mx, my}, 7);
    bevel(c, {x, y, mx - x + 1, my - y + 1}, 15, 8, 7, 0);
    int n = static_cast<int>(name.size());
    draw_hz(c, kit.hz, x + ((mx - x) - 8 * n) / 2, y + (my - y - 16) / 2, name, ink);
}

// A 4-bit BMP lands one row lower than its position says, as the lessons' reader draws it.
void show_bmp(Canvas& c, const Picture& p, int x, int y) {
    paste(c, p, x, y + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s HZK16 FONT8X8.psf[.gz] OUTPUT-DIRECTORY\n", argv[0]);
        return 2;
    }
    std::string error;
    auto kit = Kit::load(argv[1], argv[2], error);
    if (!kit) {
        std::fprintf(stderr, "sheet: %s\n", error.c_str());
        return 1;
    }
    try {
        std::map<std::string, Picture> by_name;
        std::vector<std::string> order;
        for (Picture& p : make_pictures(*kit)) {
            order.push_back(p.file);
            by_name.emplace(p.file, std::move(p));
        }
        const auto palette = sheet_palette(by_name.at("cover.dat").palette);
        const std::string out = argv[3];
        auto save = [&](const std::string& name, const Canvas& c) {
            if (!write_png(out + "/" + name, to_rgb(c, palette))) throw std::runtime_error("cannot write " + name);
        };

        // the 35 steps, six to a row: caption above, picture below
        constexpr int tile_w = 262, tile_h = 296, columns = 6;
        const int rows = (35 + columns - 1) / columns;
        Canvas sheet(columns * tile_w + 8, rows * tile_h + 8 + 520 + 260, 8);
        for (int i = 0; i < 35; ++i) {
            int x = 8 + (i % columns) * tile_w, y = 8 + (i / columns) * tile_h;
            fill_rect(sheet, {x, y}, {x + 252 + 1, y + tile_h - 10}, 7);
            draw_text8(sheet, kit->latin, x + 2, y + 2,
                       std::to_string(i + 1) + (steps[i].picture ? std::string(" ") + steps[i].picture : ""), 1);
            for (int l = 0; l < 3; ++l)
                if (steps[i].lines[l]) draw_hz(sheet, kit->hz, x + 4, y + 12 + 18 * l, gb2312(steps[i].lines[l]), 4);
            // the last step adds no picture: the one before stays on screen
            const char* shown = steps[i].picture ? steps[i].picture : i == 34 ? "a28.dat" : nullptr;
            if (shown) paste(sheet, by_name.at(shown), x + 1, y + 68);
        }
        // the other pictures along the bottom
        int x = 8, y = 8 + rows * tile_h;
        for (const char* name : {"cover.dat", "rabit.dat", "top.dat", "tu2.dat", "33dd.dat"}) {
            const Picture& p = by_name.at(name);
            if (x + p.canvas.width() > sheet.width()) x = 8 + 640 + 12, y += 260;
            draw_text8(sheet, kit->latin, x, y, name, 15);
            paste(sheet, p, x, y + 10);
            x += p.canvas.width() + 12;
        }
        draw_text8(sheet, kit->latin, x, y, "exit.tdn x3", 15);
        paste(sheet, by_name.at("exit.tdn"), x, y + 10, 3);
        save("sheet.png", sheet);

        // the screens with the pictures where the programs put them
        Canvas menu(640, 480, 9);
        show_bmp(menu, by_name.at("cover.dat"), 0, 0);
        const char* entries[] = {"教学篇：认识３ＤＳ", "教学篇：学会建模型", "实用篇：实时制作", "实用篇：题目测试"};
        for (int i = 0; i < 4; ++i)
            button(menu, *kit, 200, 150 + 80 * i, 450, 200 + 80 * i, 20, gb2312(entries[i]));
        save("screen-launcher.png", menu);

        for (int step : {2, 13, 34}) {
            Canvas demo(640, 480, 0);
            window(demo, *kit, 1, 1, 638, 478, gb2312("Zelvane－－三维动画制作教学软件初级篇"));
            window(demo, *kit, 300, 150, 559, 392, gb2312("三维制作示例"));
            paste(demo, by_name.at("rabit.dat"), 10, 230);
            button(demo, *kit, 540, 380, 600, 445, 0, "");
            draw_hz(demo, kit->hz, 546, 427, gb2312("退　出"), 0);
            show_bmp(demo, by_name.at("exit.tdn"), 553, 386);
            line(demo, {50, 50}, {50, 220}, 8);
            line(demo, {50, 50}, {240, 50}, 8);
            line(demo, {240, 50}, {240, 170}, 15);
            line(demo, {240, 170}, {50, 220}, 15);
            const Step& s = steps[step - 1];
            for (int l = 0; l < 3; ++l)
                if (s.lines[l]) draw_hz(demo, kit->hz, 70, 70 + 30 * l, gb2312(s.lines[l]), 4);
            window(demo, *kit, 300, 150, 559, 392, gb2312("三维制作示例"));
            if (s.picture) show_bmp(demo, by_name.at(s.picture), 304, 172);
            save("screen-demonstration-" + std::to_string(step) + ".png", demo);
        }

        Canvas hands(640, 480, 5);
        window(hands, *kit, 1, 1, 638, 478, gb2312("Zelvane－－三维动画制作教学软件初级篇"));
        window(hands, *kit, 28, 178, 292, 422, gb2312("实时制作－－三维造型"));
        button(hands, *kit, 540, 380, 600, 445, 0, "");
        draw_hz(hands, kit->hz, 546, 427, gb2312("退　出"), 0);
        show_bmp(hands, by_name.at("exit.tdn"), 553, 386);
        paste(hands, by_name.at("top.dat"), 30, 200);
        paste(hands, by_name.at("tu2.dat"), 400, 140);
        window(hands, *kit, 300, 60, 600, 130, gb2312("制作提示："));
        draw_hz(hands, *&kit->hz, 320, 85, gb2312("先用鼠标定位，随便画一个框。"), 5);
        draw_hz(hands, *&kit->hz, 320, 105, gb2312("由于现在是在ＴＯＰ区中"), 5);
        // a box and a thickness line as a learner draws them
        rectangle(hands, {90, 260}, {200, 340}, 8);
        line(hands, {220, 340}, {220, 300}, 8);
        save("screen-exercise.png", hands);
        window(hands, *kit, 68, 218, 332, 462, gb2312("实时制作－－三维造型"));
        paste(hands, by_name.at("33dd.dat"), 68, 238);
        save("screen-exercise-result.png", hands);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}
