// What the footer says (the session's end, a lost connection) is said over the picture as well,
// where full screen hides the footer; and the footer's buttons give the keyboard back to the
// picture once they have acted, so that Esc, Enter and Space reach the lesson again.

export function mirrorMessages(status, again) {
    const notice = document.getElementById("notice");
    const text = document.getElementById("notice-text");
    const button = document.getElementById("notice-again");
    const update = () => {
        text.textContent = status.textContent;
        button.hidden = again.hidden;
        notice.hidden = !status.textContent && again.hidden;
    };
    new MutationObserver(update).observe(status, { childList: true, characterData: true, subtree: true });
    new MutationObserver(update).observe(again, { attributes: true, attributeFilter: ["hidden"] });
    button.addEventListener("click", () => again.click());
    update();
}

// A click on a button of these places (by mouse, finger, Enter or Space) ends with the focus on
// the picture; the button's own work has been done by then.
export function focusBack(canvas, ...places) {
    for (const place of places)
        place.addEventListener("click", (event) => {
            if (event.target.closest("button")) canvas.focus({ preventScroll: true });
        });
}
