/* Holds one line of text, b1, which matches the file's own letter and would not compile. */
b1
