// Draws each scene of a small table twice with the same Java 2D calls: into
// an SWF movie through the FreeHEP SWF writer, and into a PNG through an
// antialiased BufferedImage, the reference picture. Writes scenes.txt, one
// line per scene: NAME EXPECTATION WIDTHxHEIGHT TAGS, where EXPECTATION is "pass" or
// "gap" (a scene the player is known to draw differently) and TAGS lists
// the SWF tags the writer emitted, with their counts.
//
//   java SwfScenes OUTPUT_FOLDER
import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.GradientPaint;
import java.awt.Graphics2D;
import java.awt.Polygon;
import java.awt.RenderingHints;
import java.awt.geom.Arc2D;
import java.awt.geom.Ellipse2D;
import java.awt.geom.GeneralPath;
import java.awt.geom.Line2D;
import java.awt.geom.Rectangle2D;
import java.awt.geom.RoundRectangle2D;
import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintWriter;
import java.nio.file.Files;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Properties;
import java.util.function.Consumer;
import java.util.zip.InflaterInputStream;
import javax.imageio.ImageIO;
import org.freehep.graphicsio.swf.SWFGraphics2D;

public class SwfScenes {
    static final int WIDTH = 200;
    static final int HEIGHT = 150;

    static final class Scene {
        final String name;
        final boolean knownGap;
        final Consumer<Graphics2D> draw;
        Scene(String name, boolean knownGap, Consumer<Graphics2D> draw) {
            this.name = name;
            this.knownGap = knownGap;
            this.draw = draw;
        }
    }

    // The scenes. A scene marked true is drawn and compared, but a
    // difference there is reported without failing the test. The writer
    // has no radial gradients (a RadialGradientPaint fill comes out solid
    // black), so there is no scene of them.
    static final Scene[] SCENES = {
        new Scene("shapes", false, SwfScenes::shapes),
        new Scene("strokes", false, SwfScenes::strokes),
        new Scene("curves", false, SwfScenes::curves),
        new Scene("linear_gradient", false, SwfScenes::linearGradient),
        new Scene("alpha", false, SwfScenes::alpha),
        new Scene("text", false, SwfScenes::text),
        new Scene("image", false, SwfScenes::image),
        new Scene("image_scaled", false, SwfScenes::imageScaled),
    };

    static void shapes(Graphics2D g) {
        g.setColor(new Color(200, 30, 30));
        g.fill(new Rectangle2D.Double(10, 10, 70, 50));
        g.setColor(new Color(30, 140, 40));
        g.fillPolygon(new Polygon(new int[] {110, 190, 150}, new int[] {60, 60, 10}, 3));
        g.setColor(new Color(40, 60, 200));
        g.fill(new RoundRectangle2D.Double(15, 80, 80, 55, 20, 20));
        // A five-pointed star: a self-crossing polygon filled even-odd.
        GeneralPath star = new GeneralPath(GeneralPath.WIND_EVEN_ODD);
        for (int i = 0; i < 5; i++) {
            double angle = -Math.PI / 2 + i * 4 * Math.PI / 5;
            double x = 150 + 38 * Math.cos(angle);
            double y = 107 + 38 * Math.sin(angle);
            if (i == 0) star.moveTo(x, y); else star.lineTo(x, y);
        }
        star.closePath();
        g.setColor(new Color(230, 160, 0));
        g.fill(star);
    }

    static void strokes(Graphics2D g) {
        g.setColor(Color.BLACK);
        float[] widths = {1, 2, 4, 8};
        for (int i = 0; i < widths.length; i++) {
            g.setStroke(new BasicStroke(widths[i]));
            double y = 20 + i * 22;
            g.draw(new Line2D.Double(15, y, 185, y));
        }
        g.setColor(new Color(0, 90, 180));
        g.setStroke(new BasicStroke(6, BasicStroke.CAP_BUTT, BasicStroke.JOIN_MITER));
        g.draw(new Rectangle2D.Double(20, 108, 60, 30));
        g.setColor(new Color(180, 0, 120));
        g.setStroke(new BasicStroke(3, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
        g.drawPolyline(new int[] {110, 130, 150, 170, 190}, new int[] {140, 105, 140, 105, 140}, 5);
    }

    static void curves(Graphics2D g) {
        g.setColor(new Color(0, 150, 160));
        g.fill(new Ellipse2D.Double(10, 10, 90, 60));
        g.setColor(new Color(200, 90, 0));
        g.fill(new Arc2D.Double(110, 10, 80, 80, 30, 270, Arc2D.PIE));
        GeneralPath wave = new GeneralPath();
        wave.moveTo(10, 120);
        wave.curveTo(40, 70, 70, 170, 100, 120);
        wave.quadTo(130, 80, 190, 125);
        g.setColor(new Color(60, 20, 140));
        g.setStroke(new BasicStroke(4));
        g.draw(wave);
        g.setStroke(new BasicStroke(2));
        g.setColor(Color.BLACK);
        g.draw(new Ellipse2D.Double(120, 100, 60, 40));
    }

    static void linearGradient(Graphics2D g) {
        g.setPaint(new GradientPaint(10, 0, new Color(255, 0, 0), 190, 0, new Color(0, 0, 255)));
        g.fill(new Rectangle2D.Double(10, 10, 180, 60));
        g.setPaint(new GradientPaint(0, 80, Color.WHITE, 0, 140, new Color(0, 120, 0)));
        g.fill(new Rectangle2D.Double(10, 80, 180, 60));
    }

    static void alpha(Graphics2D g) {
        g.setColor(new Color(255, 0, 0, 128));
        g.fill(new Ellipse2D.Double(30, 10, 90, 90));
        g.setColor(new Color(0, 160, 0, 128));
        g.fill(new Ellipse2D.Double(80, 10, 90, 90));
        g.setColor(new Color(0, 0, 255, 96));
        g.fill(new Ellipse2D.Double(55, 55, 90, 90));
    }

    static void text(Graphics2D g) {
        g.setColor(Color.BLACK);
        g.setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 24));
        g.drawString("Hello, SWF!", 20, 60);
        g.setColor(new Color(0, 0, 160));
        g.setFont(new Font(Font.SERIF, Font.PLAIN, 18));
        g.drawString("Kelpo 12345", 20, 110);
    }

    // A picture of coloured squares, 10 pixels wide, crossed by a diagonal.
    static BufferedImage picture(int width, int height) {
        BufferedImage picture = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int rgb = ((x / 10 + y / 10) % 2 == 0) ? 0xE03020 : 0x2040D0;
                if (Math.abs(x - y) < 2) rgb = 0xFFD000;
                picture.setRGB(x, y, rgb);
            }
        }
        return picture;
    }

    // A picture at its own size, at whole pixels: nothing to smooth.
    static void image(Graphics2D g) {
        g.drawImage(picture(120, 90), 40, 30, null);
    }

    // A smaller picture scaled three times to the same place.
    static void imageScaled(Graphics2D g) {
        g.drawImage(picture(40, 30), 40, 30, 120, 90, null);
    }

    public static void main(String[] args) throws Exception {
        File folder = new File(args[0]);
        folder.mkdirs();
        try (PrintWriter list = new PrintWriter(new File(folder, "scenes.txt"), "UTF-8")) {
            for (Scene scene : SCENES) {
                File movie = new File(folder, scene.name + ".swf");
                writeMovie(scene, movie);
                writePicture(scene, new File(folder, scene.name + ".png"));
                list.println(scene.name + " " + (scene.knownGap ? "gap" : "pass") + " " + WIDTH + "x"
                        + HEIGHT + " " + tagSummary(Files.readAllBytes(movie.toPath())));
            }
        }
    }

    static void writeMovie(Scene scene, File file) throws IOException {
        Properties properties = new Properties();
        properties.setProperty(SWFGraphics2D.BACKGROUND, "true");
        properties.setProperty(SWFGraphics2D.BACKGROUND_COLOR, "255, 255, 255");
        SWFGraphics2D g = new SWFGraphics2D(file, new Dimension(WIDTH, HEIGHT));
        g.setProperties(properties);
        g.startExport();
        g.setBackground(Color.WHITE);
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        scene.draw.accept(g);
        g.endExport();
    }

    static void writePicture(Scene scene, File file) throws IOException {
        BufferedImage picture = new BufferedImage(WIDTH, HEIGHT, BufferedImage.TYPE_INT_RGB);
        Graphics2D g = picture.createGraphics();
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, WIDTH, HEIGHT);
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING,
                RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        g.setRenderingHint(RenderingHints.KEY_STROKE_CONTROL, RenderingHints.VALUE_STROKE_PURE);
        g.setRenderingHint(RenderingHints.KEY_RENDERING, RenderingHints.VALUE_RENDER_QUALITY);
        // The writer lays text out as glyph outlines at fractional advances,
        // and marks its bitmap fills as smoothed.
        g.setRenderingHint(RenderingHints.KEY_FRACTIONALMETRICS,
                RenderingHints.VALUE_FRACTIONALMETRICS_ON);
        g.setRenderingHint(RenderingHints.KEY_INTERPOLATION,
                RenderingHints.VALUE_INTERPOLATION_BILINEAR);
        scene.draw.accept(g);
        g.dispose();
        ImageIO.write(picture, "png", file);
    }

    // The tags of an SWF file, in order of first appearance, with counts:
    // "DefineShape3x2,PlaceObject2x2,ShowFramex1,End".
    static String tagSummary(byte[] data) throws IOException {
        byte[] body;
        if (data[0] == 'C') {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            try (InputStream in = new InflaterInputStream(
                         new ByteArrayInputStream(data, 8, data.length - 8))) {
                in.transferTo(out);
            }
            body = out.toByteArray();
        } else {
            body = java.util.Arrays.copyOfRange(data, 8, data.length);
        }
        // Skip the frame rectangle (5-bit field size, four fields), rate and count.
        int bits = ((body[0] & 0xFF) >> 3);
        int position = (5 + 4 * bits + 7) / 8 + 4;
        Map<String, Integer> counts = new LinkedHashMap<>();
        while (position + 2 <= body.length) {
            int header = (body[position] & 0xFF) | ((body[position + 1] & 0xFF) << 8);
            position += 2;
            int code = header >> 6;
            int length = header & 0x3F;
            if (length == 0x3F) {
                length = (body[position] & 0xFF) | ((body[position + 1] & 0xFF) << 8)
                        | ((body[position + 2] & 0xFF) << 16) | ((body[position + 3] & 0xFF) << 24);
                position += 4;
            }
            position += length;
            counts.merge(tagName(code), 1, Integer::sum);
            if (code == 0) break;
        }
        StringBuilder text = new StringBuilder("version=" + (data[3] & 0xFF));
        for (Map.Entry<String, Integer> entry : counts.entrySet()) {
            text.append(',').append(entry.getKey()).append('x').append(entry.getValue());
        }
        return text.toString();
    }

    static String tagName(int code) {
        switch (code) {
            case 0: return "End";
            case 1: return "ShowFrame";
            case 2: return "DefineShape";
            case 4: return "PlaceObject";
            case 5: return "RemoveObject";
            case 6: return "DefineBits";
            case 8: return "JPEGTables";
            case 9: return "SetBackgroundColor";
            case 10: return "DefineFont";
            case 11: return "DefineText";
            case 12: return "DoAction";
            case 13: return "DefineFontInfo";
            case 20: return "DefineBitsLossless";
            case 21: return "DefineBitsJPEG2";
            case 22: return "DefineShape2";
            case 26: return "PlaceObject2";
            case 28: return "RemoveObject2";
            case 32: return "DefineShape3";
            case 33: return "DefineText2";
            case 35: return "DefineBitsJPEG3";
            case 36: return "DefineBitsLossless2";
            case 37: return "DefineEditText";
            case 39: return "DefineSprite";
            case 43: return "FrameLabel";
            case 46: return "DefineMorphShape";
            case 48: return "DefineFont2";
            case 69: return "FileAttributes";
            case 75: return "DefineFont3";
            case 77: return "Metadata";
            case 83: return "DefineShape4";
            default: return "Tag" + code;
        }
    }
}
