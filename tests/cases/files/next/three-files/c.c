/* One text line, c1, distinct from a1 and b1 in the same directory. */
c1
