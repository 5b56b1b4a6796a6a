"""The web tour's tours, by area: the screens on the keyboard (screens), the page's fit
and controls (layout, used by the others), the devices (devices), and loading, failing
and playing offline (loading). Each tour takes a PageTour and a dict of notes."""
