#pragma once

// Root of the engine's thrown errors. Thrown by value, caught by reference.
// The texts are the exception's own copies on the general heap.
class Movra3DException {
public:
    Movra3DException();
    Movra3DException(const Movra3DException& other);
    Movra3DException& operator=(const Movra3DException& other);
    virtual ~Movra3DException();

    // Replaces all four fields; null texts stay null.
    void set(const char* file, const char* function, int line, const char* message);

    char* message;
    char* file;
    char* function;
    int line;

private:
    void freeTexts();
};
