// Keeps the runtime library non-empty while its folder fills.
