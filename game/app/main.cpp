// Process entry point. The application object comes with the application core;
// until then the program only proves that it starts and links.
int main() {
    return 0;
}
