// play: the start-up program the launcher runs before its menu. This stand-in has nothing to
// show and ends at once.
int main() {
    return 0;
}
