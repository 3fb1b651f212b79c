// The session a tab holds, kept in the tab's sessionStorage: a reload (or a tab opened from this
// one) returns to it instead of starting a new one.  A tab that takes the session over tells
// the others, which let it go rather than take it back.
const KEY = "zelvane.session";
const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("zelvane.sessions") : null;

// The kept session, {token, server}, or null.
export function keptSession() {
    try {
        const kept = JSON.parse(sessionStorage.getItem(KEY));
        return kept && typeof kept.token === "string" ? kept : null;
    } catch {
        return null;
    }
}

export function keepSession(held) {
    try {
        if (held) sessionStorage.setItem(KEY, JSON.stringify({ token: held.token, server: held.server }));
        else sessionStorage.removeItem(KEY);
    } catch { /* storage refused: a reload starts a new session */ }
}

// lost(token) is called when another tab takes that session.
export function onTakenOver(lost) {
    if (channel) channel.onmessage = (event) => event.data && event.data.taking && lost(event.data.taking);
}
