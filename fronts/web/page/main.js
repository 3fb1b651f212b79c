// The page: one session on the server per tab.  Frames come in over the WebSocket and are
// drawn once per display refresh, each answered with a word that the next may come; the
// learner's pointer, buttons and keys go out as the window would put them into the machine.
import { Sound } from "./audio.js";
import { askName, learnerName, nameProtocols } from "./name.js";
import { keys } from "./keys.js";
import { focusBack, mirrorMessages } from "./messages.js";
import { CLOSE, FROM_PAGE, FROM_SERVER } from "./protocol.js";
import { Screen } from "./screen.js";
import { attachPointer } from "./input.js";
import { keepSession, onTakenOver } from "./keep.js";
import { SmoothView } from "./smooth.js";
import { placePicture } from "./stage.js";

const canvas = document.getElementById("screen");
const stage = document.getElementById("stage");
const status = document.getElementById("status");
const again = document.getElementById("again");
const soundButton = document.getElementById("sound");
const screen = new Screen(canvas);
const smooth = new SmoothView(canvas, document.getElementById("smooth"));

const TEXT = {
    connecting: "正在连接……",
    ended: "本课已结束。",
    dropped: "连接已断开。",
    refused: "无法开始新的一课，请稍后再试。",
    returning: "连接已断开，正在重新连接……",
    idle: "很久没有操作，本课已结束。",
    elsewhere: "本课已在另一个标签页中继续。",
    openedElsewhere: "这一课已在另一个页面打开。",
    drainMinute: "服务器即将维护，请在一分钟内结束本课。",
    drainSeconds: (s) => `服务器即将维护，本课将在${s}秒后结束。`,
    drained: "服务器维护，本课已结束。请点“重新开始”。",
    teacher: "老师结束了本课。",
    soundOn: "声音：开",
    soundOff: "声音：关",
    soundNone: "声音：无",
    noSound: "这个浏览器不让本页发出声音。",
};

let socket = null;
let heardAt = 0; // when the server was last heard
let ended = false;
let elsewhere = false; // the session went on in another tab
let drawPending = false;
let drawn = 0;
let drawnAt = 0;
let soundOn = true;
// The session's token and the server that holds it, told by the server when a session starts:
// a dropped connection comes back to the same session within a minute.
let held = null;
const HOLD_MS = 55000;
const RETRY_MS = 1500;

// Test and tool hooks: the number of frames drawn and the screenshot's bytes.
window.zelvane = {
    framesDrawn: () => drawn,
    lastDrawnAt: () => drawnAt,
    screenshot: () => screen.screenshot(),
    connected: () => socket !== null && socket.readyState === WebSocket.OPEN,
    sound: () => ({ running: sound.running, ...sound.stats }),
};

function place() {
    placePicture(stage, canvas, smooth, document.getElementById("turn"));
}

function send(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(bytes);
}

function sendPoint(type, button, x, y) {
    const b = new DataView(new ArrayBuffer(type === FROM_PAGE.MOVE ? 5 : 6));
    b.setUint8(0, type);
    let at = 1;
    if (type !== FROM_PAGE.MOVE) b.setUint8(at++, button);
    b.setInt16(at, x, true);
    b.setInt16(at + 2, y, true);
    send(b.buffer);
}

function sendKey(code) {
    const b = new DataView(new ArrayBuffer(3));
    b.setUint8(0, FROM_PAGE.KEY);
    b.setUint16(1, code, true);
    send(b.buffer);
}

function drawFrame() {
    drawPending = false;
    screen.draw();
    smooth.draw();
    drawn++;
    drawnAt = performance.now();
    send(new Uint8Array([FROM_PAGE.DRAWN]).buffer); // the next frame may come
}

function socketUrl() {
    const query = new URLSearchParams(location.search).has("nosound") ? "?nosound" : "";
    return `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/ws${query}`;
}

function resumeUrl() {
    const server = held && held.server ? `?server=${encodeURIComponent(held.server)}` : "";
    return `${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/ws${server}`;
}

function receive(event) {
    heardAt = performance.now();
    if (!(event.data instanceof ArrayBuffer) || event.data.byteLength === 0) return;
    const type = new Uint8Array(event.data, 0, 1)[0];
    if (type === FROM_SERVER.PONG) return;
    if (type === FROM_SERVER.TOKEN) { // the session's token, then the server's name
        const text = new TextDecoder().decode(event.data);
        held = { token: text.slice(1, 33), server: text.slice(33), since: 0 };
        keepSession(held);
        return;
    }
    if (type === FROM_SERVER.DRAIN) { // the server drains: the lesson ends in so many seconds
        const seconds = Number(new TextDecoder().decode(event.data.slice(1)));
        status.textContent = seconds >= 50 ? TEXT.drainMinute : TEXT.drainSeconds(seconds);
        return;
    }
    if (type === FROM_SERVER.END) { // the launcher has ended
        ended = true;
        return;
    }
    if (type === FROM_SERVER.SOUND) {
        sound.take(event.data);
        return;
    }
    if (!screen.apply(event.data)) return;
    if (!drawPending) {
        drawPending = true;
        requestAnimationFrame(drawFrame);
    }
}

function closed(ws, event) {
    if (socket !== ws) return;
    socket = null;
    // a reload whose session has gone meanwhile starts a new one, as the first load would
    if (ws.zelvaneResuming && event.code === CLOSE.SESSION_GONE && !ws.zelvaneOpened) {
        keepSession(null);
        connect();
        return;
    }
    // a connection that dropped (not closed by either side on purpose) goes back to its session
    const dropped = !ended && event.code !== CLOSE.NORMAL && event.code !== CLOSE.POLICY &&
        event.code !== CLOSE.TRY_LATER && event.code !== CLOSE.SESSION_GONE && event.code !== CLOSE.SESSION_IDLE &&
        event.code !== CLOSE.ENDED_BY_TEACHER && event.code !== CLOSE.NAME_REFUSED && event.code !== CLOSE.NAME_REQUIRED &&
        event.code !== CLOSE.DRAINED &&
        event.code !== CLOSE.ELSEWHERE;
    if (dropped && held) {
        if (!held.since) held.since = Date.now();
        if (Date.now() - held.since < HOLD_MS) {
            status.textContent = TEXT.returning;
            setTimeout(returnToSession, ws.zelvaneOpened ? 0 : RETRY_MS);
            return;
        }
    }
    held = null;
    keepSession(null);
    if (event.code === CLOSE.NAME_REFUSED || event.code === CLOSE.NAME_REQUIRED) {
        // the door wants a name, or another one: asked again, then the session starts
        askName({ required: event.code === CLOSE.NAME_REQUIRED, refused: event.code === CLOSE.NAME_REFUSED })
            .then(connect);
        return;
    }
    status.textContent = elsewhere ? TEXT.elsewhere
        : ended ? TEXT.ended
        : event.code === CLOSE.ENDED_BY_TEACHER ? TEXT.teacher
        : event.code === CLOSE.SESSION_IDLE ? TEXT.idle
        : event.code === CLOSE.ELSEWHERE ? TEXT.openedElsewhere
        : event.code === CLOSE.DRAINED ? TEXT.drained
        : event.code === CLOSE.TRY_LATER ? TEXT.refused
        : TEXT.dropped;
    again.hidden = false;
}

function listen(ws) {
    ws.binaryType = "arraybuffer";
    socket = ws;
    const opened = () => {
        ws.zelvaneOpened = true;
        heardAt = performance.now();
        status.textContent = soundRefused ? TEXT.noSound : "";
        canvas.focus();
        if (sound.running) tellSound();
    };
    if (ws.readyState === WebSocket.OPEN) opened();
    ws.onopen = () => {
        if (held) held.since = 0;
        opened();
    };
    ws.onmessage = receive;
    ws.onclose = (event) => closed(ws, event);
}

// Liveness: the page pings once a second and the server answers.  A link that stalled with the
// socket still open (a dead Wi-Fi, a balancer that lost the connection) says nothing: after 5 s
// without a byte the page takes the connection for dropped and returns to its session.
const PING_MS = 1000, SILENT_MS = 5000, LOOK_MS = 250;
let pingedAt = 0;
setInterval(() => {
    const ws = socket;
    if (!ws || ws.readyState !== WebSocket.OPEN) return;
    const now = performance.now();
    if (now - heardAt > SILENT_MS) {
        ws.onclose = null;
        ws.onmessage = null;
        // the close frame reaches the server only once the link is back, maybe after the page
        // has returned: it says that the page comes back, so that it does not end the session
        ws.close(CLOSE.PAGE_RETURNS);
        closed(ws, { code: 1006 });
        return;
    }
    if (now - pingedAt >= PING_MS) {
        pingedAt = now;
        send(new Uint8Array([FROM_PAGE.PING]).buffer);
    }
}, LOOK_MS);

function returnToSession() {
    if (socket || !held) return;
    listen(new WebSocket(resumeUrl(), [`zelvane.resume.${held.token}`]));
}

// The first session uses the socket the page opened before its modules had loaded (once the
// learner has been asked for a name).
async function connect() {
    held = null;
    ended = false;
    elsewhere = false;
    again.hidden = true;
    const early = window.zelvaneEarlySocket;
    window.zelvaneEarlySocket = null;
    const ws = early ? early.ws : new WebSocket(socketUrl(), nameProtocols(await learnerName()));
    if (early && early.resuming) {
        held = { ...early.resuming, since: 0 };
        ws.zelvaneResuming = true;
    }
    if (ws.readyState !== WebSocket.OPEN) status.textContent = TEXT.connecting;
    listen(ws);
    if (early) {
        for (const event of early.messages) receive(event);
        if (early.closed) closed(ws, early.closed);
    }
}

// The pointer and the finger: every move to a new screen pixel, every press and release where it happened.
attachPointer(canvas, sendPoint, startAudio);

// Keys: the machine's table by physical key; the browser's own use of them stays out.
canvas.addEventListener("keydown", (event) => {
    if (event.code === "Enter" && event.altKey) {
        event.preventDefault();
        toggleFullscreen();
        return;
    }
    if (event.code === "F12") {
        event.preventDefault();
        saveScreenshot();
        return;
    }
    // Tab moves the keyboard to the page's buttons, as on any page: the lessons have no use for it
    if (event.code === "Tab") return;
    const codes = keys[event.code];
    if (!codes) return;
    event.preventDefault();
    const held = (event.shiftKey ? 1 : 0) | (event.getModifierState("CapsLock") ? 2 : 0) | (event.ctrlKey ? 4 : 0);
    if (codes[held]) sendKey(codes[held]);
});

function toggleFullscreen() {
    if (document.fullscreenElement) {
        document.exitFullscreen();
        return;
    }
    stage.requestFullscreen().then(() => {
        // Esc belongs to the programs while the picture fills the screen (where the browser allows it)
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(["Escape"]).catch(() => {});
        canvas.focus();
    }, () => {});
}

let shots = 0;
async function saveScreenshot() {
    const blob = await screen.screenshot();
    if (!blob) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = `zelvane-${String(++shots).padStart(3, "0")}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// Sound: started by the first click, as browsers ask; the server streams it only while the
// page plays it.
const SOUND_RATE = 24858; // half the FM chip's rate
const sound = new Sound();
function tellSound() {
    send(new Uint8Array([FROM_PAGE.SOUND, sound.running && soundOn ? 1 : 0]).buffer);
}
function startAudio() {
    if (sound.running || !soundOn) return;
    sound.start(SOUND_RATE).then(tellSound, () => {
        sound.stop();
        noSound();
    });
}
// The browser gives the page no sound at all: the button says so, and so does the status line.
let soundRefused = false;
function noSound() {
    soundRefused = true;
    soundOn = false;
    soundButton.textContent = TEXT.soundNone;
    soundButton.disabled = true;
    soundButton.setAttribute("aria-pressed", "false");
    status.textContent = TEXT.noSound;
}
if (!Sound.available()) noSound();

soundButton.addEventListener("click", () => {
    soundOn = !soundOn;
    soundButton.textContent = soundOn ? TEXT.soundOn : TEXT.soundOff;
    soundButton.setAttribute("aria-pressed", String(soundOn));
    if (soundOn) startAudio();
    else {
        tellSound();
        sound.stop();
    }
    canvas.focus();
});
document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
document.getElementById("screenshot").addEventListener("click", saveScreenshot);
again.addEventListener("click", connect);
document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
});
// A tab closed (or reloaded) says so: its session is kept a few seconds for a reload to come
// back to, and a connection lost without a word is waited for longer.
window.addEventListener("pagehide", () => {
    held = null;
    if (socket) socket.close(CLOSE.PAGE_LEFT);
});
// Another tab opened from this one took the session: this one lets it go.
onTakenOver((token) => {
    if (!held || held.token !== token) return;
    held = null;
    elsewhere = true;
});
mirrorMessages(status, again);
focusBack(canvas, document.getElementById("bar"), document.getElementById("notice"));
new ResizeObserver(place).observe(stage);
window.addEventListener("resize", place);
place();
connect();
