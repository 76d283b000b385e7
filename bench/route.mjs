// A winding route for the navigation benchmarks: n points about 10 m apart, a bend every 50 to
// 400 m (fixed seed), as [lng, lat] pairs. Self-contained, so that it also runs inside a page.
export function windigeRoute(n) {
  let s = 12345;
  const zufall = () => ((s = (s * 1103515245 + 12345) >>> 0) / 2 ** 32);
  const roh = [];
  let lat = 50.0;
  let lng = 8.0;
  let kurs = 0;
  let bisKurve = 20;
  for (let i = 0; i < n; i++) {
    roh.push([lng, lat]);
    if (--bisKurve <= 0) {
      kurs += (zufall() - 0.5) * 200;
      bisKurve = 5 + Math.floor(zufall() * 35);
    }
    const r = kurs * Math.PI / 180;
    lat += 10 * Math.cos(r) / 111195;
    lng += 10 * Math.sin(r) / (111195 * Math.cos(lat * Math.PI / 180));
  }
  return roh;
}
