// Where the picture sits in the stage: the largest whole scale of 640x480 that fits (in device
// pixels, so it stays sharp), centred with black borders, as the window places it.  Where no
// whole scale fits, or the sharp picture would fill less than two thirds of the largest 4:3
// rectangle the stage holds, the picture takes that rectangle instead and is drawn filtered
// (smooth: true).  The 320x200 picture fills the same 4:3 place.  And the way back from a point
// of the page to a screen pixel, as the window maps its pointer.

const WIDTH = 640, HEIGHT = 480;

export function pictureRect(stageWidth, stageHeight, devicePixelRatio = 1) {
    const w = Math.floor(stageWidth * devicePixelRatio), h = Math.floor(stageHeight * devicePixelRatio);
    const scale = Math.min(Math.floor(w / WIDTH), Math.floor(h / HEIGHT));
    // Sizes and places in steps of whole CSS pixels where the ratio is whole (a phone's 3): the
    // browser then puts each device pixel of the picture on one of the screen's, unresampled.
    const unit = Number.isInteger(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    // the largest rectangle of exactly 4:3
    const k = Math.max(Math.floor(Math.min(Math.floor(w / 4), Math.floor(h / 3)) / unit) * unit, 1);
    const fw = 4 * k, fh = 3 * k;
    const sharp = scale >= 1 && WIDTH * scale * HEIGHT * scale * 3 >= fw * fh * 2;
    const rw = sharp ? WIDTH * scale : fw, rh = sharp ? HEIGHT * scale : fh;
    const x = Math.floor((w - rw) / 2 / unit) * unit, y = Math.floor((h - rh) / 2 / unit) * unit;
    return { x: x / devicePixelRatio, y: y / devicePixelRatio, w: rw / devicePixelRatio, h: rh / devicePixelRatio,
             deviceWidth: rw, deviceHeight: rh, smooth: !sharp };
}

// The screen pixel (0-639, 0-479) under a point given relative to the picture's box.
export function screenPoint(box, x, y) {
    if (box.width <= 0 || box.height <= 0) return [0, 0];
    const sx = Math.floor((x - box.left) * WIDTH / box.width);
    const sy = Math.floor((y - box.top) * HEIGHT / box.height);
    return [Math.min(Math.max(sx, 0), WIDTH - 1), Math.min(Math.max(sy, 0), HEIGHT - 1)];
}
