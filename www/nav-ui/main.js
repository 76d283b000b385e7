// The entry of /nav-ui.js: the route planner and the trip guidance are added here, as modules
// imported by this one. They take the navigation core from the global QvNavKern (/nav.js runs
// first), the one instance the page shares, and do not import it a second time.
