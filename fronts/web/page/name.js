// The learner's name: asked once before the first session (optional unless the room requires
// it) and kept in this browser for the next time.  It goes to the server as a subprotocol of
// the WebSocket (the hex digits of its UTF-8 bytes), so it never stands in an address.
const KEY = "zelvane.name";
export const MOST_CHARACTERS = 16;

const TEXT = {
    ask: "请输入你的名字，老师会看到它（最多１６个字）。",
    required: "这个教室要求填写名字。",
    refused: "这个名字不能用，请换一个。",
    tooLong: "名字太长了：最多１６个字。",
    control: "名字里不能有换行之类的控制字符。",
    start: "开始",
    skip: "不填名字",
};

export function storedName() {
    try {
        return localStorage.getItem(KEY);
    } catch {
        return null; // storage switched off: asked each time
    }
}

function keep(name) {
    try {
        localStorage.setItem(KEY, name);
    } catch { /* storage switched off */ }
}

// What is wrong with a name, in words for the learner, or null.
export function nameProblem(name) {
    if ([...name].length > MOST_CHARACTERS) return TEXT.tooLong;
    if (/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/.test(name)) return TEXT.control;
    return null;
}

export function nameProtocols(name) {
    if (!name) return [];
    const hex = [...new TextEncoder().encode(name)].map((b) => b.toString(16).padStart(2, "0")).join("");
    return [`zelvane.name.${hex}`];
}

// Asks for the name in a small form over the page; resolves with it ("" when the learner
// leaves it out, where the room allows that) once it is kept.
export function askName({ required = false, refused = false } = {}) {
    return new Promise((resolve) => {
        const form = document.createElement("form");
        form.id = "name-form";
        form.className = "name-form";
        const label = document.createElement("label");
        label.htmlFor = "name-input";
        label.textContent = TEXT.ask;
        const input = document.createElement("input");
        input.id = "name-input";
        input.autocomplete = "name";
        input.maxLength = MOST_CHARACTERS * 2; // UTF-16 units: the check below counts characters
        input.value = storedName() || "";
        const note = document.createElement("p");
        note.id = "name-note";
        note.setAttribute("role", "alert");
        note.textContent = refused ? TEXT.refused : required ? TEXT.required : "";
        const start = document.createElement("button");
        start.type = "submit";
        start.id = "name-start";
        start.textContent = TEXT.start;
        form.append(label, input, note, start);
        if (!required) {
            const skip = document.createElement("button");
            skip.type = "button";
            skip.id = "name-skip";
            skip.textContent = TEXT.skip;
            skip.addEventListener("click", () => done(""));
            form.append(skip);
        }
        const done = (name) => {
            keep(name);
            form.remove();
            resolve(name);
        };
        form.addEventListener("submit", (event) => {
            event.preventDefault();
            const name = input.value.trim();
            const problem = name ? nameProblem(name) : required ? TEXT.required : null;
            if (problem) {
                note.textContent = problem;
                return;
            }
            done(name);
        });
        document.body.append(form);
        input.focus();
    });
}

// The name for a new session: the one kept, or asked for now.
export async function learnerName() {
    const kept = storedName();
    return kept === null ? askName() : kept;
}
