// The stage's layout: the picture where view.js puts it (sharp, or filtered on the canvas over
// it), and on a phone held upright a word that turning it gives a larger picture.
import { pictureRect } from "./view.js";

export function placePicture(stage, canvas, smooth, turn) {
    const ratio = window.devicePixelRatio || 1;
    const r = pictureRect(stage.clientWidth, stage.clientHeight, ratio);
    canvas.style.left = `${r.x}px`;
    canvas.style.top = `${r.y}px`;
    canvas.style.width = `${r.w}px`;
    canvas.style.height = `${r.h}px`;
    smooth.place(r, r.deviceWidth, r.deviceHeight, r.smooth);
    const touch = navigator.maxTouchPoints > 0 || window.matchMedia("(pointer: coarse)").matches;
    turn.hidden = !(touch && stage.clientHeight > stage.clientWidth);
}
