// Where the picture sits in the stage, as the window places it: the largest whole scale of
// 640x480 that fits (in device pixels, so it stays sharp), centred with black borders, or the
// largest 4:3 rectangle when the stage is smaller.  The 320x200 picture fills the same 4:3 place.
// And the way back from a point of the page to a screen pixel, as the window maps its pointer.

const WIDTH = 640, HEIGHT = 480;

export function pictureRect(stageWidth, stageHeight, devicePixelRatio = 1) {
    const w = Math.floor(stageWidth * devicePixelRatio), h = Math.floor(stageHeight * devicePixelRatio);
    const scale = Math.min(Math.floor(w / WIDTH), Math.floor(h / HEIGHT));
    let rw, rh;
    if (scale >= 1) {
        rw = WIDTH * scale;
        rh = HEIGHT * scale;
    } else if (w * 3 <= h * 4) {
        rw = Math.max(w, 1);
        rh = Math.max(Math.floor(w * 3 / 4), 1);
    } else {
        rh = Math.max(h, 1);
        rw = Math.max(Math.floor(h * 4 / 3), 1);
    }
    const x = Math.floor((w - rw) / 2), y = Math.floor((h - rh) / 2);
    return { x: x / devicePixelRatio, y: y / devicePixelRatio, w: rw / devicePixelRatio, h: rh / devicePixelRatio };
}

// The screen pixel (0-639, 0-479) under a point given relative to the picture's box.
export function screenPoint(box, x, y) {
    if (box.width <= 0 || box.height <= 0) return [0, 0];
    const sx = Math.floor((x - box.left) * WIDTH / box.width);
    const sy = Math.floor((y - box.top) * HEIGHT / box.height);
    return [Math.min(Math.max(sx, 0), WIDTH - 1), Math.min(Math.max(sy, 0), HEIGHT - 1)];
}
