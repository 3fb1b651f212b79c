// G.711 mu-law, as the server writes the sound it sends: each byte's 16-bit sample.
export const MU_LAW = (() => {
    const table = new Int16Array(256);
    for (let i = 0; i < 256; ++i) {
        const u = ~i & 0xFF;
        const exponent = (u >> 4) & 7, mantissa = u & 15;
        const magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
        table[i] = u & 0x80 ? -magnitude : magnitude;
    }
    return table;
})();
