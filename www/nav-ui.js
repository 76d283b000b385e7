// The route planner and the trip guidance are added here.
