// The teacher's page: the class from the server this page came from (which reads it from the
// results database when several servers share one class), each seat's thumbnail from the
// server that holds the seat, one screen watched at a time, and a session ended on request.
import { FROM_SERVER } from "../protocol.js";
import { SeatCards } from "./seats.js";
import { Watch } from "./watch.js";

const RETRY_MS = 2000;
const DATABASE = {
    unreachable: "成绩数据库现在连不上：成绩先存在服务器里，连上后再写入。",
};

const count = document.getElementById("count");
const database = document.getElementById("database");
const connection = document.getElementById("connection");
const empty = document.getElementById("empty");
const watch = new Watch(document.getElementById("watch"));
let clockOffset = 0; // the server's clock less this page's
let home = "";       // the name of the server this page came from
const sockets = new Map(); // server name -> its socket

const cards = new SeatCards(document.getElementById("seats"), {
    watch: (seat) => watch.open(seat),
    end: (seat) => endSession(seat),
});

// Test and tool hooks.
window.zelvaneTeacher = {
    seats: () => [...cards.cards.values()].map((c) => ({
        server: c.seat.server, seat: c.seat.seat, name: c.name.textContent, place: c.place.textContent,
        score: c.score.textContent, there: c.there.textContent, idle: c.idle.textContent, thumbnails: c.frames,
    })),
    thumbnail: (server, seat) => {
        const card = cards.card(`${server}/${seat}`);
        return card ? Array.from(card.canvas.getContext("2d").getImageData(0, 0, 160, 120).data) : null;
    },
    watchFramesDrawn: () => watch.drawn,
    watchScreen: () => watch.screen,
};

function socketUrl(server) {
    const query = server ? `?server=${encodeURIComponent(server)}` : "";
    return `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/teacher/ws${query}`;
}

function receiveClass(message) {
    clockOffset = message.now - Date.now();
    home = message.server;
    count.textContent = `教室里有 ${message.seats.length} 位学生`;
    database.textContent = message.database === "unreachable" ? DATABASE.unreachable : "";
    cards.show(message.seats, clockOffset);
    empty.hidden = message.seats.length > 0;
    // every other server of the class sends its own seats' thumbnails
    for (const server of message.servers) if (server !== home && !sockets.has(server)) open(server);
}

function receive(server, event) {
    if (typeof event.data === "string") {
        const message = JSON.parse(event.data);
        if (message.type === "class" && server === "") receiveClass(message);
        return;
    }
    const view = new DataView(event.data);
    if (view.byteLength < 9 || view.getUint8(0) !== FROM_SERVER.THUMBNAIL) return;
    const seat = view.getUint32(1, true), width = view.getUint16(5, true), height = view.getUint16(7, true);
    if (view.byteLength !== 9 + width * height * 3) return;
    cards.thumbnail(server || home, seat, width, height, new Uint8Array(event.data, 9));
}

function open(server) {
    const ws = new WebSocket(socketUrl(server));
    ws.binaryType = "arraybuffer";
    sockets.set(server, ws);
    ws.onopen = () => { if (server === "") connection.textContent = ""; };
    ws.onmessage = (event) => receive(server, event);
    ws.onclose = () => {
        sockets.delete(server);
        if (server === "") connection.textContent = "连接已断开，正在重新连接……";
        setTimeout(() => { if (!sockets.has(server)) open(server); }, RETRY_MS);
    };
}

// The button asks once more before the learner's lesson ends.
async function endSession(seat) {
    const card = cards.card(`${seat.server}/${seat.seat}`);
    const button = card.element.querySelector(".end");
    if (!button.dataset.sure) {
        button.dataset.sure = "1";
        button.textContent = "确定结束？";
        setTimeout(() => {
            delete button.dataset.sure;
            button.textContent = "结束本课";
        }, 5000);
        return;
    }
    button.disabled = true;
    const query = `?server=${encodeURIComponent(seat.server)}&seat=${seat.seat}`;
    const answer = await fetch(`/teacher/end${query}`, { method: "POST" }).catch(() => null);
    button.disabled = false;
    if (!answer || !answer.ok) button.textContent = "没能结束，再试一次";
}

setInterval(() => cards.tick(clockOffset), 1000);
open("");
