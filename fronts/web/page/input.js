// The pointer on the picture: the mouse as the window takes it, and a finger as the left
// button.  Only one finger counts: a second one is ignored until the first is lifted.  When the
// browser takes a touch for itself (pointercancel) the button goes up again, so the machine
// never keeps a press nobody holds.
import { FROM_PAGE } from "./protocol.js";
import { screenPoint } from "./view.js";

const { MOVE, PRESS: DOWN, RELEASE: UP } = FROM_PAGE;
const BUTTONS = { 0: 0, 2: 1, 1: 2 }; // the browser's left, right, middle to the driver's

// send(type, button, x, y) puts a move (button unused), press or release to the machine;
// pressed() is told of every press (the page's first click starts its sound).
export function attachPointer(canvas, send, pressed) {
    let lastPoint = [-1, -1];
    // the finger (or pen) that holds the left button: its pointerId, or null
    let finger = null;
    const mouseHeld = new Set(); // the driver's buttons the mouse holds down

    const point = (event) => {
        lastPoint = screenPoint(canvas.getBoundingClientRect(), event.clientX, event.clientY);
        return lastPoint;
    };
    const isMouse = (event) => event.pointerType === "mouse" || event.pointerType === "";
    const ignored = (event) => !isMouse(event) && finger !== null && event.pointerId !== finger;
    const buttonOf = (event) => (isMouse(event) ? BUTTONS[event.button] : 0);

    canvas.addEventListener("pointermove", (event) => {
        if (ignored(event)) return;
        const [x, y] = screenPoint(canvas.getBoundingClientRect(), event.clientX, event.clientY);
        if (x === lastPoint[0] && y === lastPoint[1]) return;
        lastPoint = [x, y];
        send(MOVE, 0, x, y);
    });
    canvas.addEventListener("pointerdown", (event) => {
        canvas.focus({ preventScroll: true });
        pressed();
        if (ignored(event)) return;
        const button = buttonOf(event);
        if (button === undefined) return;
        event.preventDefault();
        if (isMouse(event)) mouseHeld.add(button);
        else finger = event.pointerId;
        canvas.setPointerCapture(event.pointerId);
        // the press carries its place: the pointer goes where the finger lands first
        send(DOWN, button, ...point(event));
    });
    canvas.addEventListener("pointerup", (event) => {
        if (ignored(event)) return;
        const button = buttonOf(event);
        if (button === undefined) return;
        if (isMouse(event)) mouseHeld.delete(button);
        else if (finger === null) return; // already let go by a cancel
        else finger = null;
        event.preventDefault();
        send(UP, button, ...point(event));
    });
    // The browser took the pointer for itself (a pan, a zoom, a call coming in): what it held
    // goes up where it was last seen.
    const cancel = (event) => {
        if (isMouse(event)) {
            for (const button of mouseHeld) send(UP, button, ...lastPoint);
            mouseHeld.clear();
        } else if (event.pointerId === finger) {
            finger = null;
            send(UP, 0, ...lastPoint);
        }
    };
    canvas.addEventListener("pointercancel", cancel);
    canvas.addEventListener("lostpointercapture", cancel);
    canvas.addEventListener("contextmenu", (event) => event.preventDefault());
}
