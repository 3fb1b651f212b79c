// How much sound the page keeps queued before it plays: enough to cover the lateness of the
// blocks it has seen arrive.  On a good link that is 60 ms; a block that comes late (a lost
// packet sent again, a link that stalls) raises it, up to a second, and it shrinks back (by half
// every ten seconds) once the blocks come on time again.
const LEAST_S = 0.06, MOST_S = 1.0, HALF_LIFE_S = 10;

export class Cushion {
    constructor() {
        this.late = 0;      // the largest lateness seen, fading with time
        this.last = -1;     // when the last block arrived
        this.owed = 0;      // the sound that arrived since, in seconds, against the time that passed
    }

    // A block of `seconds` of sound arrived at `now` (seconds on any steady clock).
    arrived(now, seconds) {
        if (this.last >= 0) {
            const passed = now - this.last;
            this.late *= Math.pow(0.5, passed / HALF_LIFE_S);
            // a block that comes later than the sound before it lasts is that much late
            this.owed = Math.max(0, this.owed + passed - seconds);
            this.late = Math.min((MOST_S - LEAST_S) / 1.5, Math.max(this.late, this.owed));
        }
        this.owed = Math.max(0, this.owed - seconds / 2); // a bunch that catches up pays the debt back
        this.last = now;
    }

    // Seconds to have queued before playing starts (again).
    start() { return Math.min(MOST_S, LEAST_S + 1.5 * this.late); }
    // Seconds kept at most: older sound beyond it is dropped.
    most() { return Math.min(MOST_S + 0.2, Math.max(0.2, 2 * this.start())); }
}
