// The one source of a library whose folder has no source of its own yet.
