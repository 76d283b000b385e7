// The route line on the map of the current context, and framing a route in the camera.
import { nav } from './zustand.js';

const QUELLE = 'qv-route';
const RAND = 'qv-route-rand';
const KERN = 'qv-route-kern';
const LAYOUT = { 'line-cap': 'round', 'line-join': 'round' };

function dunkel() {
  return window.matchMedia('(prefers-color-scheme: dark)').matches;
}

// Without a map (the map tab is not shown) nothing is drawn; binding the trip to the next map draws it.
export function linieZeichnen(pts) {
  const karte = nav.ctx.karte;
  if (!karte) return;
  const daten = {
    type: 'Feature',
    properties: {},
    geometry: { type: 'LineString', coordinates: pts.map((p) => [p.lng, p.lat]) },
  };
  const quelle = karte.getSource(QUELLE);
  if (quelle) {
    quelle.setData(daten);
  } else {
    karte.addSource(QUELLE, { type: 'geojson', data: daten });
    karte.addLayer({ id: RAND, type: 'line', source: QUELLE, layout: LAYOUT,
      paint: { 'line-color': '#0a1620', 'line-width': 12, 'line-opacity': 0.85 } });
    karte.addLayer({ id: KERN, type: 'line', source: QUELLE, layout: LAYOUT,
      paint: { 'line-color': '#ff7a00', 'line-width': 8 } });
  }
  karte.setPaintProperty(RAND, 'line-color', dunkel() ? '#ffffff' : '#0a1620');
}

export function linieWeg() {
  const karte = nav.ctx && nav.ctx.karte;
  if (!karte) return;
  try {
    for (const id of [KERN, RAND]) if (karte.getLayer(id)) karte.removeLayer(id);
    if (karte.getSource(QUELLE)) karte.removeSource(QUELLE);
  } catch {
    // a map the map tab has removed already took its line with it
  }
}

export function fit(pts) {
  if (!nav.ctx.karte) return;
  let w = 180, s = 90, o = -180, n = -90;
  for (const p of pts) {
    w = Math.min(w, p.lng);
    s = Math.min(s, p.lat);
    o = Math.max(o, p.lng);
    n = Math.max(n, p.lat);
  }
  const karte = nav.ctx.karte;
  karte.fitBounds([[w, s], [o, n]], { padding: rand(karte), duration: 600 });
}

// The margins of a framed route. The planner sheet lies below the route on a narrow map; on a wide
// one it stands at the left beside the route, which then keeps clear of it.
function rand(karte) {
  const abstand = { top: 60, bottom: 260, left: 30, right: 30 };
  const blatt = nav.st && nav.st.blatt;
  if (!blatt || !blatt.isConnected) return abstand;
  const flaeche = karte.getContainer().getBoundingClientRect();
  const b = blatt.getBoundingClientRect();
  if (b.width > 0 && b.width < flaeche.width * 0.6) abstand.left = Math.round(b.right - flaeche.left) + 30;
  return abstand;
}
