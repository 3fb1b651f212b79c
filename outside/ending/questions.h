// The questions of "ending", the last lesson, and where their answers stand.  Each question is
// answered by what one screen of the demonstration shows: its row names that screen and the
// screenshot the screen shows, which the lesson puts beside the question once it is answered.  The
// right answer comes first in the row; the lesson shows the four in an order of their own.
#pragma once

struct Question {
    const char* lines[3];
    const char* answers[4];  // the right one first
    int step;                // the demonstration's screen that teaches it, counted from 1
    const char* picture;     // the screenshot of that screen
    const char* meanings[4]; // each answer's English in Chinese, shown beside it; null for a Chinese answer
};

inline constexpr Question questions[] = {
    // 1: the demonstration's screen 2
    {
        {
            // 建立一个立方体，首先要在
            "\xBD\xA8\xC1\xA2\xD2\xBB\xB8\xF6\xC1\xA2\xB7\xBD\xCC\xE5\xA3\xAC\xCA\xD7\xCF\xC8\xD2\xAA\xD4\xDA",
            // ３Ｄ编辑器中选哪个命令？
            "\xA3\xB3\xA3\xC4\xB1\xE0\xBC\xAD\xC6\xF7\xD6\xD0\xD1\xA1\xC4\xC4\xB8\xF6\xC3\xFC\xC1\xEE\xA3\xBF",
        },
        {
            // ＣＲＥＡＴＥ
            "\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5",
            // ＳＵＲＦＡＣＥ
            "\xA3\xD3\xA3\xD5\xA3\xD2\xA3\xC6\xA3\xC1\xA3\xC3\xA3\xC5",
            // ＣＡＭＥＲＡ
            "\xA3\xC3\xA3\xC1\xA3\xCD\xA3\xC5\xA3\xD2\xA3\xC1",
            // ＲＥＮＤＥＲＥＲ
            "\xA3\xD2\xA3\xC5\xA3\xCE\xA3\xC4\xA3\xC5\xA3\xD2\xA3\xC5\xA3\xD2",
        },
        2,
        "1.dat",
        {
            // 创建
            "\xB4\xB4\xBD\xA8",
            // 表面
            "\xB1\xED\xC3\xE6",
            // 摄像机
            "\xC9\xE3\xCF\xF1\xBB\xFA",
            // 渲染器
            "\xE4\xD6\xC8\xBE\xC6\xF7",
        },
    },
    // 2: the demonstration's screen 3
    {
        {
            // 选了ＣＲＥＡＴＥ以后，
            "\xD1\xA1\xC1\xCB\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5\xD2\xD4\xBA\xF3\xA3\xAC",
            // 要做立方体该选哪一项？
            "\xD2\xAA\xD7\xF6\xC1\xA2\xB7\xBD\xCC\xE5\xB8\xC3\xD1\xA1\xC4\xC4\xD2\xBB\xCF\xEE\xA3\xBF",
        },
        {
            // ＢＯＸ
            "\xA3\xC2\xA3\xCF\xA3\xD8",
            // ＬＳＰＨＥＲＥ
            "\xA3\xCC\xA3\xD3\xA3\xD0\xA3\xC8\xA3\xC5\xA3\xD2\xA3\xC5",
            // ＯＭＮＩ
            "\xA3\xCF\xA3\xCD\xA3\xCE\xA3\xC9",
            // ＦＯＶ
            "\xA3\xC6\xA3\xCF\xA3\xD6",
        },
        3,
        "2.dat",
        {
            // 长方体
            "\xB3\xA4\xB7\xBD\xCC\xE5",
            // 经纬球
            "\xBE\xAD\xCE\xB3\xC7\xF2",
            // 泛光灯
            "\xB7\xBA\xB9\xE2\xB5\xC6",
            // 视野
            "\xCA\xD3\xD2\xB0",
        },
    },
    // 3: the demonstration's screen 4
    {
        {
            // 立方体的框，要用鼠标
            "\xC1\xA2\xB7\xBD\xCC\xE5\xB5\xC4\xBF\xF2\xA3\xAC\xD2\xAA\xD3\xC3\xCA\xF3\xB1\xEA",
            // 在哪个区里画？
            "\xD4\xDA\xC4\xC4\xB8\xF6\xC7\xF8\xC0\xEF\xBB\xAD\xA3\xBF",
        },
        {
            // ＴＯＰ区
            "\xA3\xD4\xA3\xCF\xA3\xD0\xC7\xF8",
            // ＵＳＥＲ区
            "\xA3\xD5\xA3\xD3\xA3\xC5\xA3\xD2\xC7\xF8",
            // ＦＲＯＮＴ区
            "\xA3\xC6\xA3\xD2\xA3\xCF\xA3\xCE\xA3\xD4\xC7\xF8",
            // ＬＥＦＴ区
            "\xA3\xCC\xA3\xC5\xA3\xC6\xA3\xD4\xC7\xF8",
        },
        4,
        "3.dat",
        {
            // 顶视图
            "\xB6\xA5\xCA\xD3\xCD\xBC",
            // 用户视图
            "\xD3\xC3\xBB\xA7\xCA\xD3\xCD\xBC",
            // 前视图
            "\xC7\xB0\xCA\xD3\xCD\xBC",
            // 左视图
            "\xD7\xF3\xCA\xD3\xCD\xBC",
        },
    },
    // 4: the demonstration's screen 6
    {
        {
            // 画好框以后再画一个长度，
            "\xBB\xAD\xBA\xC3\xBF\xF2\xD2\xD4\xBA\xF3\xD4\xD9\xBB\xAD\xD2\xBB\xB8\xF6\xB3\xA4\xB6\xC8\xA3\xAC",
            // 这个长度当做立方体的
            "\xD5\xE2\xB8\xF6\xB3\xA4\xB6\xC8\xB5\xB1\xD7\xF6\xC1\xA2\xB7\xBD\xCC\xE5\xB5\xC4",
            // 什么？
            "\xCA\xB2\xC3\xB4\xA3\xBF",
        },
        {
            // 厚度
            "\xBA\xF1\xB6\xC8",
            // 名字
            "\xC3\xFB\xD7\xD6",
            // 颜色
            "\xD1\xD5\xC9\xAB",
            // 光源
            "\xB9\xE2\xD4\xB4",
        },
        6,
        "7.dat",
        {}, // the answers are Chinese words already
    },
    // 5: the demonstration's screen 12
    {
        {
            // 做球体时，要让它的表面
            "\xD7\xF6\xC7\xF2\xCC\xE5\xCA\xB1\xA3\xAC\xD2\xAA\xC8\xC3\xCB\xFC\xB5\xC4\xB1\xED\xC3\xE6",
            // 光滑，该按哪一项？
            "\xB9\xE2\xBB\xAC\xA3\xAC\xB8\xC3\xB0\xB4\xC4\xC4\xD2\xBB\xCF\xEE\xA3\xBF",
        },
        {
            // ＳＭＯＯＴＨ
            "\xA3\xD3\xA3\xCD\xA3\xCF\xA3\xCF\xA3\xD4\xA3\xC8",
            // ＦＡＣＥＴＥＤ
            "\xA3\xC6\xA3\xC1\xA3\xC3\xA3\xC5\xA3\xD4\xA3\xC5\xA3\xC4",
            // ＡＳＳＩＧＮ
            "\xA3\xC1\xA3\xD3\xA3\xD3\xA3\xC9\xA3\xC7\xA3\xCE",
            // ＢＯＸ
            "\xA3\xC2\xA3\xCF\xA3\xD8",
        },
        12,
        "a3.dat",
        {
            // 平滑
            "\xC6\xBD\xBB\xAC",
            // 多面
            "\xB6\xE0\xC3\xE6",
            // 赋予
            "\xB8\xB3\xD3\xE8",
            // 长方体
            "\xB3\xA4\xB7\xBD\xCC\xE5",
        },
    },
    // 6: the demonstration's screen 20
    {
        {
            // 示范中，建好ＯＭＮＩ灯
            "\xCA\xBE\xB7\xB6\xD6\xD0\xA3\xAC\xBD\xA8\xBA\xC3\xA3\xCF\xA3\xCD\xA3\xCE\xA3\xC9\xB5\xC6",
            // 以后，又点取哪一项建立
            "\xD2\xD4\xBA\xF3\xA3\xAC\xD3\xD6\xB5\xE3\xC8\xA1\xC4\xC4\xD2\xBB\xCF\xEE\xBD\xA8\xC1\xA2",
            // 了第二个光源？
            "\xC1\xCB\xB5\xDA\xB6\xFE\xB8\xF6\xB9\xE2\xD4\xB4\xA3\xBF",
        },
        {
            // ＳＰＯＴ
            "\xA3\xD3\xA3\xD0\xA3\xCF\xA3\xD4",
            // ＣＡＭＥＲＡ
            "\xA3\xC3\xA3\xC1\xA3\xCD\xA3\xC5\xA3\xD2\xA3\xC1",
            // ＦＯＶ
            "\xA3\xC6\xA3\xCF\xA3\xD6",
            // ＧＯＬＤ
            "\xA3\xC7\xA3\xCF\xA3\xCC\xA3\xC4",
        },
        20,
        "a12.dat",
        {
            // 聚光灯
            "\xBE\xDB\xB9\xE2\xB5\xC6",
            // 摄像机
            "\xC9\xE3\xCF\xF1\xBB\xFA",
            // 视野
            "\xCA\xD3\xD2\xB0",
            // 金色
            "\xBD\xF0\xC9\xAB",
        },
    },
    // 7: the demonstration's screen 23
    {
        {
            // 给物体赋予金色的材质，
            "\xB8\xF8\xCE\xEF\xCC\xE5\xB8\xB3\xD3\xE8\xBD\xF0\xC9\xAB\xB5\xC4\xB2\xC4\xD6\xCA\xA3\xAC",
            // 要在材质中选哪一项？
            "\xD2\xAA\xD4\xDA\xB2\xC4\xD6\xCA\xD6\xD0\xD1\xA1\xC4\xC4\xD2\xBB\xCF\xEE\xA3\xBF",
        },
        {
            // ＧＯＬＤ
            "\xA3\xC7\xA3\xCF\xA3\xCC\xA3\xC4",
            // ＷＯＯＤ
            "\xA3\xD7\xA3\xCF\xA3\xCF\xA3\xC4",
            // ＣＨＲＯＭＥ
            "\xA3\xC3\xA3\xC8\xA3\xD2\xA3\xCF\xA3\xCD\xA3\xC5",
            // ＭＡＲＢＬＥ
            "\xA3\xCD\xA3\xC1\xA3\xD2\xA3\xC2\xA3\xCC\xA3\xC5",
        },
        23,
        "a15.dat",
        {
            // 金色
            "\xBD\xF0\xC9\xAB",
            // 木纹
            "\xC4\xBE\xCE\xC6",
            // 铬
            "\xB8\xF5",
            // 大理石
            "\xB4\xF3\xC0\xED\xCA\xAF",
        },
    },
    // 8: the demonstration's screen 24
    {
        {
            // 选好了材质，再选哪一项
            "\xD1\xA1\xBA\xC3\xC1\xCB\xB2\xC4\xD6\xCA\xA3\xAC\xD4\xD9\xD1\xA1\xC4\xC4\xD2\xBB\xCF\xEE",
            // 把它赋予物体？
            "\xB0\xD1\xCB\xFC\xB8\xB3\xD3\xE8\xCE\xEF\xCC\xE5\xA3\xBF",
        },
        {
            // ＡＳＳＩＧＮ
            "\xA3\xC1\xA3\xD3\xA3\xD3\xA3\xC9\xA3\xC7\xA3\xCE",
            // ＣＨＯＯＳＥ
            "\xA3\xC3\xA3\xC8\xA3\xCF\xA3\xCF\xA3\xD3\xA3\xC5",
            // ＳＭＯＯＴＨ
            "\xA3\xD3\xA3\xCD\xA3\xCF\xA3\xCF\xA3\xD4\xA3\xC8",
            // ＦＯＶ
            "\xA3\xC6\xA3\xCF\xA3\xD6",
        },
        24,
        "a17.dat",
        {
            // 赋予
            "\xB8\xB3\xD3\xE8",
            // 选取
            "\xD1\xA1\xC8\xA1",
            // 平滑
            "\xC6\xBD\xBB\xAC",
            // 视野
            "\xCA\xD3\xD2\xB0",
        },
    },
    // 9: the demonstration's screen 26
    {
        {
            // 建立摄像机，
            "\xBD\xA8\xC1\xA2\xC9\xE3\xCF\xF1\xBB\xFA\xA3\xAC",
            // 要先选哪个命令？
            "\xD2\xAA\xCF\xC8\xD1\xA1\xC4\xC4\xB8\xF6\xC3\xFC\xC1\xEE\xA3\xBF",
        },
        {
            // ＣＡＭＥＲＡ
            "\xA3\xC3\xA3\xC1\xA3\xCD\xA3\xC5\xA3\xD2\xA3\xC1",
            // Ｌｉｇｈｔｓ
            "\xA3\xCC\xA3\xE9\xA3\xE7\xA3\xE8\xA3\xF4\xA3\xF3",
            // ＳＵＲＦＡＣＥ
            "\xA3\xD3\xA3\xD5\xA3\xD2\xA3\xC6\xA3\xC1\xA3\xC3\xA3\xC5",
            // ＭＯＤＩＦＹ
            "\xA3\xCD\xA3\xCF\xA3\xC4\xA3\xC9\xA3\xC6\xA3\xD9",
        },
        26,
        "a20.dat",
        {
            // 摄像机
            "\xC9\xE3\xCF\xF1\xBB\xFA",
            // 灯光
            "\xB5\xC6\xB9\xE2",
            // 表面
            "\xB1\xED\xC3\xE6",
            // 修改
            "\xD0\xDE\xB8\xC4",
        },
    },
    // 10: the demonstration's screen 34
    {
        {
            // 选了ＲＥＮＤＥＲＥＲ以后，
            "\xD1\xA1\xC1\xCB\xA3\xD2\xA3\xC5\xA3\xCE\xA3\xC4\xA3\xC5\xA3\xD2\xA3\xC5\xA3\xD2\xD2\xD4\xBA\xF3"
            "\xA3\xAC",
            // 依次按什么才能开始渲染？
            "\xD2\xC0\xB4\xCE\xB0\xB4\xCA\xB2\xC3\xB4\xB2\xC5\xC4\xDC\xBF\xAA\xCA\xBC\xE4\xD6\xC8\xBE\xA3\xBF",
        },
        {
            // ＲＥＮＤＥＲ　ＶＩＥＷ
            "\xA3\xD2\xA3\xC5\xA3\xCE\xA3\xC4\xA3\xC5\xA3\xD2\xA1\xA1\xA3\xD6\xA3\xC9\xA3\xC5\xA3\xD7",
            // ＣＲＥＡＴＥ
            "\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5",
            // ＯＭＮＩ
            "\xA3\xCF\xA3\xCD\xA3\xCE\xA3\xC9",
            // ＡＳＳＩＧＮ
            "\xA3\xC1\xA3\xD3\xA3\xD3\xA3\xC9\xA3\xC7\xA3\xCE",
        },
        34,
        "a28.dat",
        {
            // 渲染视图
            "\xE4\xD6\xC8\xBE\xCA\xD3\xCD\xBC",
            // 创建
            "\xB4\xB4\xBD\xA8",
            // 泛光灯
            "\xB7\xBA\xB9\xE2\xB5\xC6",
            // 赋予
            "\xB8\xB3\xD3\xE8",
        },
    },
};
inline constexpr int kQuestions = sizeof questions / sizeof questions[0];
static_assert(kQuestions == 10);

// The answer buttons, one above the other: slot 0 at the top.
inline constexpr int kAnswerX = 40, kAnswerMX = 270, kAnswerHeight = 32;
inline constexpr int kMeaningX = kAnswerMX + 8; // an answer's meaning, beside it where the picture window comes later
constexpr int answertop(int slot) {
    return 185 + 42 * slot;
}

// Which answer stands in each slot of a question in a round (0 the first round): order[slot] is
// the answer's index in the row.  Each round draws a new order from a small generator of its
// own, so that the orders are the same on every run and differ from the round before.
inline void answerorder(int round, int question, int order[4]) {
    auto mix = [](unsigned x) {
        x = (x ^ (x >> 16)) * 0x45D9F3Bu;
        x = (x ^ (x >> 16)) * 0x45D9F3Bu;
        return x ^ (x >> 16);
    };
    auto draw = [&mix](unsigned seed, int out[4]) {
        for (int i = 0; i < 4; ++i)
            out[i] = i;
        unsigned s = mix(seed);
        for (int i = 3; i > 0; --i) {
            s = mix(s + static_cast<unsigned>(i));
            const int j = static_cast<int>(s % static_cast<unsigned>(i + 1));
            const int t = out[i];
            out[i] = out[j];
            out[j] = t;
        }
    };
    unsigned seed = static_cast<unsigned>(question) * 1000u + 1u;
    draw(seed, order);
    for (int r = 1; r <= round; ++r) {
        const int before[4] = {order[0], order[1], order[2], order[3]};
        do {
            draw(++seed, order);
        } while (order[0] == before[0] && order[1] == before[1] && order[2] == before[2] && order[3] == before[3]);
    }
}
