// Owner of the precompiled header shared by the targets (see Qel.cmake).
