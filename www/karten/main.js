// The entry of /karten.js: the offline map package store and the offline map style are added
// here, as modules imported by this one.
