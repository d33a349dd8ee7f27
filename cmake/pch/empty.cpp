// The precompiled-header hosts compile this and nothing else.
