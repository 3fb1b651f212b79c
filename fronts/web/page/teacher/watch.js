// One learner's screen, live at full size and only to look at: the window has no handler for
// the pointer or the keys, and its socket carries nothing to the server but the word that a
// frame is drawn.
import { CLOSE, FROM_PAGE } from "../protocol.js";
import { Screen } from "../screen.js";

export class Watch {
    constructor(dialog) {
        this.dialog = dialog;
        this.canvas = dialog.querySelector("#watch-screen");
        this.title = dialog.querySelector("#watch-name");
        this.status = dialog.querySelector("#watch-status");
        this.socket = null;
        this.drawn = 0;
        dialog.querySelector("#watch-close").addEventListener("click", () => this.close());
        dialog.addEventListener("close", () => this.stop());
    }

    open(seat) {
        this.stop();
        this.screen = new Screen(this.canvas);
        this.title.textContent = seat.name || "（没有名字）";
        this.status.textContent = "正在连接……";
        const query = `?server=${encodeURIComponent(seat.server)}&seat=${seat.seat}`;
        const ws = new WebSocket(`${location.protocol === "https:" ? "wss" : "ws"}://${location.host}/teacher/watch${query}`);
        ws.binaryType = "arraybuffer";
        this.socket = ws;
        ws.onopen = () => { this.status.textContent = ""; };
        ws.onmessage = (event) => {
            if (!(event.data instanceof ArrayBuffer) || !this.screen.apply(event.data)) return;
            requestAnimationFrame(() => {
                this.screen.draw();
                this.drawn++;
                if (ws.readyState === WebSocket.OPEN) ws.send(new Uint8Array([FROM_PAGE.DRAWN]).buffer);
            });
        };
        ws.onclose = (event) => {
            if (this.socket !== ws) return;
            this.socket = null;
            this.status.textContent = event.code === CLOSE.SESSION_GONE ? "这一课已经结束。" : "连接已断开。";
        };
        if (!this.dialog.open) this.dialog.showModal();
    }

    stop() {
        if (this.socket) {
            const ws = this.socket;
            this.socket = null;
            ws.close(1000);
        }
    }

    close() {
        this.stop();
        if (this.dialog.open) this.dialog.close();
    }
}
