// The class as cards, one a seat: its thumbnail, the learner's name (always as text: whatever
// a learner typed shows as typed), how long they have been there, where they are in which
// lesson, how long since their last input and the test's score.
const LESSONS = {
    menu: "菜单",
    play: "片头",
    open: "教学篇：认识３ＤＳ",
    modtour: "教学篇：学会建模型",
    handson: "实用篇：实时制作",
    animview: "动画播放",
    ending: "实用篇：题目测试",
};

export function duration(seconds) {
    const s = Math.max(0, Math.floor(seconds));
    if (s < 60) return `${s} 秒`;
    if (s < 3600) return `${Math.floor(s / 60)} 分 ${s % 60} 秒`;
    return `${Math.floor(s / 3600)} 小时 ${Math.floor(s / 60) % 60} 分`;
}

export function place(seat) {
    if (!seat.lesson || seat.lesson === "none") return "—";
    const lesson = LESSONS[seat.lesson] || seat.lesson;
    return seat.screens ? `${lesson}　第 ${seat.screen}/${seat.screens} 屏` : lesson;
}

export function score(seat) {
    return seat.score === null || seat.score === undefined ? "" : `测验：${seat.score}/${seat.questions || 10}`;
}

export const seatKey = (server, seat) => `${server}/${seat}`;

// Keeps one card per seat in `root`; the page's actions come back through `on`.
export class SeatCards {
    constructor(root, on) {
        this.root = root;
        this.on = on;
        this.cards = new Map();
    }

    card(key) { return this.cards.get(key); }

    show(seats, clockOffset) {
        const seen = new Set();
        for (const seat of seats) {
            const key = seatKey(seat.server, seat.seat);
            seen.add(key);
            let card = this.cards.get(key);
            if (!card) {
                card = this.make(seat);
                this.cards.set(key, card);
                this.root.append(card.element);
            }
            card.seat = seat;
            card.name.textContent = seat.name || "（没有名字）";
            card.name.classList.toggle("anonymous", !seat.name);
            card.place.textContent = place(seat);
            card.score.textContent = score(seat);
        }
        for (const [key, card] of this.cards)
            if (!seen.has(key)) {
                card.element.remove();
                this.cards.delete(key);
            }
        this.tick(clockOffset);
    }

    // The durations, from the server's clock as this page keeps it.
    tick(clockOffset) {
        const now = Date.now() + clockOffset;
        for (const card of this.cards.values()) {
            card.there.textContent = `已学 ${duration((now - card.seat.since) / 1000)}`;
            card.idle.textContent = `空闲 ${duration((now - card.seat.input) / 1000)}`;
        }
    }

    make(seat) {
        const element = document.createElement("section");
        element.className = "seat";
        element.dataset.server = seat.server;
        element.dataset.seat = String(seat.seat);
        const canvas = document.createElement("canvas");
        canvas.width = 160;
        canvas.height = 120;
        canvas.title = "点击观看（只能看）";
        const name = document.createElement("p");
        name.className = "name";
        const there = document.createElement("p");
        const place = document.createElement("p");
        place.className = "place";
        const idle = document.createElement("p");
        idle.className = "idle";
        const score = document.createElement("p");
        score.className = "score";
        const end = document.createElement("button");
        end.type = "button";
        end.className = "end";
        end.textContent = "结束本课";
        element.append(canvas, name, there, place, idle, score, end);
        const card = { element, canvas, name, there, place, idle, score, seat, frames: 0 };
        canvas.addEventListener("click", () => this.on.watch(card.seat));
        end.addEventListener("click", () => this.on.end(card.seat));
        return card;
    }

    // A thumbnail: 160x120 pixels of red, green and blue.
    thumbnail(server, seat, width, height, rgb) {
        const card = this.cards.get(seatKey(server, seat));
        if (!card) return;
        const image = new ImageData(width, height);
        for (let p = 0, q = 0; p < width * height; ++p, q += 3) {
            image.data[p * 4] = rgb[q];
            image.data[p * 4 + 1] = rgb[q + 1];
            image.data[p * 4 + 2] = rgb[q + 2];
            image.data[p * 4 + 3] = 255;
        }
        card.canvas.getContext("2d").putImageData(image, 0, 0);
        card.frames++;
    }
}
