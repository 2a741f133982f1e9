// A stand-in module for the loader tests.
extern "C" int Name(int a, int b) {
    return a * 100 + b;
}
